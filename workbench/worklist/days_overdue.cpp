/*
 * Subtracts the parsed due day from asOf, so a day still 3 days ahead gives 0.
 */
#include "tavrin/worklist/days_overdue.h"

#include <algorithm>

namespace tavrin {

std::optional<long long> daysOverdue(std::string_view dueBy, Day asOf) {
  const std::optional<Day> due = parseDay(dueBy);
  if (!due) return std::nullopt;
  return std::max(0LL, static_cast<long long>((asOf - *due).count()));
}

}  // namespace tavrin
