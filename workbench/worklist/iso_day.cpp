/*
 * Reads fixed-width dates and counts overdue days from them. readIsoDay checks the shape, then the
 * digits, then the calendar, and daysOverdue passes on its empty result instead of reporting 0.
 */
#include "tavrin/worklist/iso_day.h"

#include <algorithm>

namespace tavrin {

std::optional<std::chrono::sys_days> readIsoDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int value = 0;
    for (char c : text.substr(at, length)) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                        std::chrono::day{static_cast<unsigned>(*day)}};
  // 2026-02-30 gets past the digit checks and must stop here, because the conversion to sys_days
  // would turn it into 2 March.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

std::optional<long long> daysOverdue(std::string_view dueBy, std::chrono::sys_days asOf) {
  const auto due = readIsoDay(dueBy);
  if (!due) return std::nullopt;
  return std::max(0LL, static_cast<long long>((asOf - *due).count()));
}

}  // namespace tavrin
