#pragma once
#include <chrono>

namespace tavrin {

// The day the synthetic panel's dates count from: its due dates are drawn
// around it, so a row is overdue exactly when its due date is before it.
inline constexpr std::chrono::year_month_day syntheticPanelDate{std::chrono::year{2026}, std::chrono::May,
                                                                std::chrono::day{14}};

}  // namespace tavrin
