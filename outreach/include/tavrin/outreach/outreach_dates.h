#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::outreach {

// A date as written in an event: YYYY-MM-DD, and the calendar day it names.
struct WrittenDate {
  bool wellFormed = false;                         // four digits, '-', two digits, '-', two digits
  std::optional<std::chrono::year_month_day> day;  // set when the calendar has that day
};
WrittenDate readDate(std::string_view text);
// The day written YYYY-MM-DD, as readDate reads it.
std::string writeDate(std::chrono::year_month_day day);

// The machine's local calendar date now.
std::chrono::year_month_day localToday();

// The local calendar day of a UTC time written as an event's recordedAt
// (2026-12-15T09:30:00.000Z); nothing for another text.
std::optional<std::chrono::year_month_day> localDayOf(std::string_view utc);

}  // namespace tavrin::outreach
