/*
 * Writes CSV fields and records by appending to a string, leaving what it already holds. The
 * quoting and formula rules live in appendCsvField alone, and csvField and csvRecord go through
 * it.
 */
#include "tavrin/worklist/csv_field.h"

namespace tavrin {
namespace {

bool startsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  const char c = text[0];
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

}  // namespace

void appendCsvField(std::string& out, std::string_view text) {
  using namespace std::string_view_literals;
  const bool inert = startsLikeFormula(text);
  const bool quoted = text.find_first_of(",\"\r\n"sv) != std::string_view::npos;
  if (!quoted && text.find('\0') == std::string_view::npos) {
    if (inert) out += '\'';
    out.append(text);
    return;
  }
  if (quoted) out += '"';
  // The apostrophe goes inside the quotes, as part of the field's value: =a,b becomes "'=a,b".
  if (inert) out += '\'';
  for (char c : text) {
    // A quote within a quoted field is doubled, so a"b is written "a""b".
    if (c == '"') out += '"';
    // Many readers take a NUL byte for the end of the file; it is shown as
    // the replacement character instead.
    if (c == '\0') out += "\uFFFD";
    else out += c;
  }
  if (quoted) out += '"';
}

std::string csvField(std::string_view text) {
  std::string out;
  appendCsvField(out, text);
  return out;
}

std::string csvRecord(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    appendCsvField(line, fields[i]);
  }
  line += "\r\n";
  return line;
}

}  // namespace tavrin
