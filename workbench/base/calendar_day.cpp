/*
 * Converts between YYYY-MM-DD texts and calendar days. Reading checks the shape first and then
 * whether the calendar has that day.
 */
#include "tavrin/base/calendar_day.h"

#include <cstdio>

namespace tavrin {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects digits only; `parseDay` makes sure of that through `hasDayShape`.
unsigned number(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

}  // namespace

bool hasDayShape(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(text[i])) return false;
  return true;
}

std::optional<Day> parseDay(std::string_view text) {
  if (!hasDayShape(text)) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{static_cast<int>(number(text.substr(0, 4)))},
                                        std::chrono::month{number(text.substr(5, 2))},
                                        std::chrono::day{number(text.substr(8, 2))}};
  // Must come before the conversion, which would carry surplus days over: 2026-02-30 would become
  // 2026-03-02.
  if (!ymd.ok()) return std::nullopt;
  return Day{ymd};
}

std::string dayText(Day day) {
  const std::chrono::year_month_day ymd{day};
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace tavrin
