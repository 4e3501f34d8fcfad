#include "tavrin/queue/queue_csv.h"

#include <charconv>

#include "tavrin/queue/shown_row_fields.h"

namespace tavrin {
namespace {

bool startsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  const char c = text[0];
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

void appendInteger(std::string& out, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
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
  if (inert) out += '\'';
  for (char c : text) {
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

void writeQueueCsv(std::span<const QueueRow* const> rows, std::string& out) {
  for (std::size_t i = 0; i < shownRowFields.size(); ++i) {
    if (i) out += ',';
    appendCsvField(out, shownRowFields[i].name);
  }
  out += "\r\n";
  for (const QueueRow* row : rows) {
    for (std::size_t i = 0; i < shownRowFields.size(); ++i) {
      const ShownRowField& field = shownRowFields[i];
      if (i) out += ',';
      // An integer's digits need neither quoting nor a leading quote, a minus sign aside.
      if (field.kind == ShownRowField::Kind::integer) {
        const int value = field.integer(*row);
        if (value < 0) out += '\'';
        appendInteger(out, value);
      } else {
        appendCsvField(out, field.text(*row));
      }
    }
    out += "\r\n";
  }
}

}  // namespace tavrin
