#include "tavrin/outreach/outreach_event.h"

#include <algorithm>
#include <cmath>

namespace tavrin::outreach {
namespace {

constexpr double largestSeed = 1'000'000'000;
constexpr int earliestYear = 2000;
constexpr int latestYear = 2100;

// Code points of valid UTF-8 text; nothing when the bytes are not UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<std::size_t> codePoints(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80             ? 1
                         : (byte & 0xE0) == 0xC0 ? 2
                         : (byte & 0xF0) == 0xE0 ? 3
                         : (byte & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    std::uint32_t value = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      value = value << 6 | (next & 0x3F);
    }
    constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    i += length;
  }
  return count;
}

bool isDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A real calendar date written year-month-day, within the years kept.
bool isDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!isDigits(text.substr(0, 4)) || !isDigits(text.substr(5, 2)) || !isDigits(text.substr(8, 2))) return false;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(5, 2)));
  const int day = std::stoi(std::string(text.substr(8, 2)));
  if (year < earliestYear || year > latestYear || month < 1 || month > 12 || day < 1) return false;
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

bool kindTakesDate(std::string_view kind) { return kind == "scheduled" || kind == "deferred"; }

std::optional<std::string> outreachEventProblem(const NewOutreachEvent& event, const RowExists& rowExists) {
  if (!std::isfinite(event.seed) || event.seed != std::floor(event.seed) || event.seed < 0 ||
      event.seed > largestSeed) {
    return "the seed must be a whole number from 0 to 1000000000";
  }
  if (std::find(std::begin(outreachKinds), std::end(outreachKinds), event.kind) == std::end(outreachKinds)) {
    return "unknown outreach kind; one of contacted, letter_sent, scheduled, declined, deferred, "
           "completed_elsewhere, note";
  }
  if (event.date) {
    if (!kindTakesDate(event.kind)) return "only scheduled and deferred events take a date";
    if (!isDate(*event.date)) return "the date must be a calendar date written YYYY-MM-DD, from 2000 to 2100";
  }
  const auto noteLength = codePoints(event.note);
  if (!noteLength) return "the note must be valid UTF-8 text";
  if (*noteLength > longestNote) return "the note must be at most 1000 characters";
  if (event.note.find('\0') != std::string::npos) return "the note must not hold a NUL character";
  const auto seed = static_cast<std::uint32_t>(event.seed);
  // Row ids are short ASCII ("p-0042-BREAST"); anything else is named only by the seed.
  constexpr std::size_t longestRowId = 64;
  if (event.rowId.size() > longestRowId || !codePoints(event.rowId)) {
    return "the panel of seed " + std::to_string(seed) + " has no such row";
  }
  if (!rowExists(seed, event.rowId)) {
    return "the panel of seed " + std::to_string(seed) + " has no row '" + event.rowId + "'";
  }
  return std::nullopt;
}

}  // namespace tavrin::outreach
