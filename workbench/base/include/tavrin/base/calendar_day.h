#pragma once
// The one calendar-day type, with its one reading and writing of
// year-month-day texts: due dates, outreach dates, the worklist's day, a
// record's days.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Days since 1970-01-01 in the proleptic Gregorian calendar.
using Day = std::chrono::sys_days;

// Whether the text is four digits, '-', two digits, '-', two digits.
bool hasDayShape(std::string_view text);

// The day of such a text; nothing for another text or a day the calendar
// does not have (2026-02-30).
std::optional<Day> parseDay(std::string_view text);

// The day as YYYY-MM-DD.
std::string dayText(Day day);

// A day from its number of days since 1970-01-01, and back.
constexpr Day dayFromNumber(std::int32_t number) { return Day{std::chrono::days{number}}; }
constexpr std::int32_t dayNumberOf(Day day) { return static_cast<std::int32_t>(day.time_since_epoch().count()); }

}  // namespace tavrin
