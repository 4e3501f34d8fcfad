// The one reading and writing of year-month-day texts.
#include <gtest/gtest.h>

#include "tavrin/base/calendar_day.h"

namespace tavrin {
namespace {

// Shape and day are expected separately: "2025-02-29" has the shape of a day but is none, since
// 2025 is not a leap year.
TEST(CalendarDay, ReadsOnlyDaysTheCalendarHasAndWritesThemBack) {
  struct Case {
    std::string_view text;
    bool shape, day;
  } cases[] = {
      {"2026-12-18", true, true},   {"2024-02-29", true, true},   {"2025-02-29", true, false},
      {"2026-13-01", true, false},  {"2026-00-10", true, false},  {"2026-12-32", true, false},
      {"2026-1-18", false, false},  {"2026/12/18", false, false}, {"2026-12-18T00:00", false, false},
      {"+026-12-18", false, false}, {"", false, false},           {"0000-01-01", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasDayShape(c.text), c.shape) << c.text;
    const std::optional<Day> day = parseDay(c.text);
    EXPECT_EQ(day.has_value(), c.day) << c.text;
    // Only a text that was read has a day to write, and it must come back unchanged.
    if (day) EXPECT_EQ(dayText(*day), c.text);
  }
  EXPECT_EQ(dayNumberOf(*parseDay("1970-01-01")), 0);
  // Day numbers run below zero before 1970-01-01, so -1 is the day before it.
  EXPECT_EQ(dayText(dayFromNumber(-1)), "1969-12-31");
  EXPECT_EQ(dayText(dayFromNumber(20805)), "2026-12-18");
}

}  // namespace
}  // namespace tavrin
