#include "tavrin/record/fhir_date.h"

#include "tavrin/base/calendar_day.h"

namespace tavrin::record {
namespace {

constexpr std::int64_t dayMillis = 86'400'000;

int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `width` digits at `at`; -1 when they are not all digits.
int digits(std::string_view text, std::size_t at, std::size_t width) {
  if (at + width > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The time part after 'T': hh:mm:ss(.fraction)?(Z|(+|-)hh:mm), required by
// FHIR. Its milliseconds from the day's midnight in UTC (less than 0 or past
// a day where the offset moves it to another day), or nothing.
std::optional<std::int64_t> timeOfDayUtc(std::string_view t) {
  if (t.size() < 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
  int h = digits(t, 0, 2), m = digits(t, 3, 2), s = digits(t, 6, 2);
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60) return std::nullopt;
  std::int64_t millis = ((h * 60 + m) * 60 + std::int64_t{s}) * 1000;
  std::size_t at = 8;
  if (at < t.size() && t[at] == '.') {
    std::size_t begin = ++at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    if (at == begin) return std::nullopt;
    // Milliseconds: the first three digits of the fraction.
    for (std::size_t i = begin, scale = 100; i < begin + 3; ++i, scale /= 10)
      if (i < at) millis += (t[i] - '0') * static_cast<std::int64_t>(scale);
  }
  if (at == t.size()) return std::nullopt;  // a dateTime with a time must carry its offset
  if (t[at] == 'Z') return at + 1 == t.size() ? std::optional(millis) : std::nullopt;
  if (t[at] != '+' && t[at] != '-') return std::nullopt;
  if (t.size() != at + 6 || t[at + 3] != ':') return std::nullopt;
  // Offsets run from -14:00 to +14:00.
  int oh = digits(t, at + 1, 2), om = digits(t, at + 4, 2);
  if (oh < 0 || om < 0 || (oh < 14 ? om > 59 : oh != 14 || om != 0)) return std::nullopt;
  const std::int64_t offset = (oh * 60 + om) * 60000ll;
  return t[at] == '+' ? millis - offset : millis + offset;
}

}  // namespace

AgeUnit ageUnitOf(std::string_view code) {
  struct Name {
    std::string_view text;
    AgeUnit unit;
  };
  static constexpr Name names[] = {
      {"a", AgeUnit::year},      {"year", AgeUnit::year},    {"years", AgeUnit::year}, {"mo", AgeUnit::month},
      {"month", AgeUnit::month}, {"months", AgeUnit::month}, {"wk", AgeUnit::week},    {"week", AgeUnit::week},
      {"weeks", AgeUnit::week},  {"d", AgeUnit::day},        {"day", AgeUnit::day},    {"days", AgeUnit::day},
  };
  for (const Name& n : names)
    if (n.text == code) return n.unit;
  return AgeUnit::none;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from civil: the count of days from 1970-01-01 (exact for every year).
std::int32_t dayNumber(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

YearMonthDay yearMonthDay(std::int32_t z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

std::string dayText(std::int32_t day) { return tavrin::dayText(dayFromNumber(day)); }

std::optional<FhirDate> parseFhirDate(std::string_view text) {
  const int year = digits(text, 0, 4);
  if (year < 1) return std::nullopt;
  FhirDate date;
  date.text = std::string(text);
  if (text.size() == 4) {
    date.precision = DatePrecision::year;
    date.firstDay = dayNumber(year, 1, 1);
    date.lastDay = dayNumber(year, 12, 31);
    return date;
  }
  if (text[4] != '-') return std::nullopt;
  const int month = digits(text, 5, 2);
  if (month < 1 || month > 12) return std::nullopt;
  if (text.size() == 7) {
    date.precision = DatePrecision::month;
    date.firstDay = dayNumber(year, month, 1);
    date.lastDay = dayNumber(year, month, daysInMonth(year, month));
    return date;
  }
  if (text[7] != '-') return std::nullopt;
  const int day = digits(text, 8, 2);
  if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  date.firstDay = date.lastDay = dayNumber(year, month, day);
  if (text.size() == 10) {
    date.precision = DatePrecision::day;
    return date;
  }
  if (text[10] != 'T') return std::nullopt;
  const auto time = timeOfDayUtc(text.substr(11));
  if (!time) return std::nullopt;
  // A dateTime is an instant: its day is the UTC day it falls on, which its
  // offset may move from the day written.
  date.precision = DatePrecision::time;
  date.utcMillis = std::int64_t{date.firstDay} * dayMillis + *time;
  date.firstDay = date.lastDay = static_cast<std::int32_t>(
      date.utcMillis >= 0 ? date.utcMillis / dayMillis : -((-date.utcMillis + dayMillis - 1) / dayMillis));
  return date;
}

}  // namespace tavrin::record
