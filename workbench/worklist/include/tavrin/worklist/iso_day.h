#pragma once
#include <chrono>
#include <optional>
#include <string_view>

namespace tavrin {

// The calendar day of a YYYY-MM-DD text; nothing for any other text or a day
// the calendar does not have.
std::optional<std::chrono::sys_days> readIsoDay(std::string_view text);

// Days from a due date (YYYY-MM-DD) to `asOf` when positive, else 0; nothing
// when the text is not a day.
std::optional<long long> daysOverdue(std::string_view dueBy, std::chrono::sys_days asOf);

}  // namespace tavrin
