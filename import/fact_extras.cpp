/*
 * Writes an age span and a medication supply as text fields separated by ';' and reads them back.
 * Fields are known by position alone, so a change to the order or number in a writer needs the
 * same change in its reader. The readers return nothing when a field does not parse, instead of a
 * value filled in part.
 */
#include "fact_extras.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace tavrin::importer {
namespace {

using record::AgeUnit;

// Indexed by the number of the AgeUnit, so the order here must follow that enum.
constexpr std::string_view unitCodes[] = {"", "a", "mo", "wk", "d"};

void appendNumber(std::string& out, double value) {
  // Without a precision, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The separator is written for an absent value too, which keeps later fields in place: 2.5 gives
// "2.5;" and nothing gives ";".
void appendOptional(std::string& out, const std::optional<double>& value) {
  if (value) appendNumber(out, *value);
  out += ';';
}

std::vector<std::string_view> fields(std::string_view text) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = text.find(';');
    // At the last field `at` is npos and substr takes the rest. "1;;a" gives "1", "" and "a"; an
    // empty text gives one empty field.
    out.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + 1);
  }
}

bool readNumber(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole field, so "5x" fails. from_chars also accepts "inf" and "nan",
  // which isfinite turns away.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool readOptional(std::string_view text, std::optional<double>& value) {
  // An empty field is an absent value, not a failure.
  if (text.empty()) return true;
  double d = 0;
  if (!readNumber(text, d)) return false;
  value = d;
  return true;
}

bool readWhole(std::string_view text, std::int32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool readCount(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool readDate(std::string_view text, record::FhirDate& date) {
  if (text.empty()) return true;
  auto parsed = record::parseFhirDate(text);
  if (!parsed) return false;
  date = std::move(*parsed);
  return true;
}

}  // namespace

std::string ageSpanText(const record::AgeSpan& age) {
  if (!age.present()) return {};
  std::string out = std::to_string(age.low) + ';' + std::to_string(age.high) + ';';
  out += unitCodes[static_cast<std::size_t>(age.unit)];
  return out;
}

std::optional<record::AgeSpan> readAgeSpanText(std::string_view text) {
  const std::vector<std::string_view> f = fields(text);
  record::AgeSpan age;
  if (f.size() != 3 || !readWhole(f[0], age.low) || !readWhole(f[1], age.high)) return std::nullopt;
  age.unit = record::ageUnitOf(f[2]);
  if (!age.present()) return std::nullopt;
  return age;
}

std::string supplyText(const record::MedicationSupply& s) {
  std::string out = s.ambiguous ? "1;" : "0;";
  appendOptional(out, s.daysSupplied);
  appendOptional(out, s.quantity);
  appendOptional(out, s.dose);
  appendOptional(out, s.frequency);
  appendOptional(out, s.period);
  // Must hold no ';'. keepFact sets it only to a word from a fixed list.
  out.append(s.periodUnit).append(";");
  out.append(std::to_string(s.timesOfDay)).append(";");
  out.append(std::to_string(s.refills)).append(";");
  out.append(s.boundsStart.text).append(";");
  out.append(s.boundsEnd.text).append(";");
  out.append(s.validityStart.text);
  return out;
}

std::optional<record::MedicationSupply> readSupplyText(std::string_view text) {
  const std::vector<std::string_view> f = fields(text);
  record::MedicationSupply s;
  // supplyText writes eleven separators, hence twelve fields.
  if (f.size() != 12 || (f[0] != "0" && f[0] != "1")) return std::nullopt;
  s.ambiguous = f[0] == "1";
  s.periodUnit = f[6];
  if (!readOptional(f[1], s.daysSupplied) || !readOptional(f[2], s.quantity) || !readOptional(f[3], s.dose) ||
      !readOptional(f[4], s.frequency) || !readOptional(f[5], s.period) || !readCount(f[7], s.timesOfDay) ||
      !readCount(f[8], s.refills) || !readDate(f[9], s.boundsStart) || !readDate(f[10], s.boundsEnd) ||
      !readDate(f[11], s.validityStart))
    return std::nullopt;
  return s;
}

}  // namespace tavrin::importer
