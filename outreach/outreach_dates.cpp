/*
 * Reads and writes calendar dates, and turns the clock or a UTC timestamp into a local day through
 * one shared conversion, so both follow the machine's time zone.
 */
#include "tavrin/outreach/outreach_dates.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "tavrin/base/calendar_day.h"

namespace tavrin::outreach {
namespace {

bool isDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only, which localDayOf checks first with isDigits: "09" gives 9.
int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

WrittenDate readDate(std::string_view text) {
  WrittenDate written;
  // Shape and calendar are judged apart, so 2026-02-30 is well formed yet has no day.
  written.wellFormed = hasDayShape(text);
  if (const std::optional<Day> day = parseDay(text)) written.day = std::chrono::year_month_day{*day};
  return written;
}

std::string writeDate(std::chrono::year_month_day day) { return dayText(Day{day}); }

namespace {

std::chrono::year_month_day localDayAt(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
  return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

}  // namespace

std::chrono::year_month_day localToday() { return localDayAt(std::time(nullptr)); }

std::optional<std::chrono::year_month_day> localDayOf(std::string_view utc) {
  const WrittenDate date = readDate(utc.substr(0, 10));
  const std::string_view clock = utc.size() >= 19 ? utc.substr(11, 8) : std::string_view{};
  // The length test comes before the indexing, because a short text leaves clock empty.
  if (!date.day || utc.size() < 20 || utc[10] != 'T' || utc.back() != 'Z' || clock[2] != ':' || clock[5] != ':' ||
      !isDigits(clock.substr(0, 2)) || !isDigits(clock.substr(3, 2)) || !isDigits(clock.substr(6, 2)))
    return std::nullopt;
  const auto seconds = std::chrono::sys_days{*date.day} + std::chrono::hours(number(clock.substr(0, 2))) +
                       std::chrono::minutes(number(clock.substr(3, 2))) +
                       std::chrono::seconds(number(clock.substr(6, 2)));
  // 23:30Z on 15 December falls on the 16th in a zone one hour ahead of UTC.
  return localDayAt(std::chrono::system_clock::to_time_t(seconds));
}

}  // namespace tavrin::outreach
