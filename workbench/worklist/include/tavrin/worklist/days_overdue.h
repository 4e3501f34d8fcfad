#pragma once
#include <optional>
#include <string_view>

#include "tavrin/base/calendar_day.h"

namespace tavrin {

// Days from a due date (YYYY-MM-DD) to `asOf` when positive, else 0; nothing
// when the text is not a day.
std::optional<long long> daysOverdue(std::string_view dueBy, Day asOf);

}  // namespace tavrin
