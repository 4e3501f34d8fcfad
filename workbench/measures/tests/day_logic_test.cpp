#include "day_logic.h"

#include <gtest/gtest.h>

#include "calendar.h"
#include "record_builder.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

TEST(DayLogic, ImpreciseDatesAreCertainOnlyWhenEveryDayAgrees) {
  struct Case {
    const char* date;
    const char* first;
    const char* last;
    Truth within;
  };
  const Case cases[] = {
      {"2024-10-01", "2024-10-01", "2026-12-31", Truth::yes},  // the window's first day
      {"2024-09-30", "2024-10-01", "2026-12-31", Truth::no},
      // A dateTime is an instant, on its UTC day.
      {"2026-12-31T23:30:00-05:00", "2024-10-01", "2026-12-31", Truth::no},
      {"2027-01-01T00:30:00+05:00", "2024-10-01", "2026-12-31", Truth::yes},
      {"2024-10", "2024-10-01", "2026-12-31", Truth::yes},     // every day of October is in
      {"2024", "2024-10-01", "2026-12-31", Truth::uncertain},  // January is out, December in
      {"2023", "2024-10-01", "2026-12-31", Truth::no},
      {"2026", "2026-01-01", "2026-12-31", Truth::yes},
      {"2027", "2026-01-01", "2026-12-31", Truth::no},
  };
  for (const Case& c : cases) {
    const FhirDate d = date(c.date);
    EXPECT_EQ(within(DayPoint::of(d), day(c.first), day(c.last)), c.within) << c.date;
  }
}

TEST(DayLogic, PeriodsWithoutAnEndRunOnAndWithoutAStartAreUnknown) {
  const std::int32_t first = day("2026-01-01"), last = day("2026-12-31");
  const DayInterval open = toInterval(span("2025-06-01", ""));
  EXPECT_EQ(overlaps(open, first, last), Truth::yes);
  EXPECT_EQ(endsDuring(open, first, last), Truth::no);
  EXPECT_EQ(endsOnOrBefore(open, last), Truth::no);
  const DayInterval noStart = toInterval(span("", "2026-02-01"));
  EXPECT_EQ(endsDuring(noStart, first, last), Truth::yes);
  EXPECT_EQ(overlaps(noStart, first, last), Truth::uncertain);
  EXPECT_EQ(includedIn(toInterval(span("2026-03-01", "2026-03-01")), first, last), Truth::yes);
  EXPECT_EQ(includedIn(toInterval(span("2026-12-31", "2027-01-01")), first, last), Truth::no);
  EXPECT_EQ(overlaps(toInterval({}), first, last), Truth::uncertain);  // no date at all
}

TEST(DayLogic, LatestIsTheEndWhenThereIsOneElseTheStart) {
  EXPECT_EQ(latest(span("2025-01-01", "2025-02-01")).first, day("2025-02-01"));
  EXPECT_EQ(latest(span("2025-01-01", "")).first, day("2025-01-01"));
  EXPECT_EQ(latest(at("2025-03-04")).first, day("2025-03-04"));
}

TEST(DayLogic, PrevalenceIntervalFollowsClinicalStatusAndAbatement) {
  const std::int32_t first = day("2026-01-01"), last = day("2026-12-31");
  Fact active = condition("x", at("2020-05-01"), "active");
  EXPECT_EQ(overlaps(prevalenceInterval(active), first, last), Truth::yes);  // closed: runs on
  Fact resolved = condition("x", at("2020-05-01"), "resolved");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved), first, last), Truth::uncertain);  // open: end unknown
  resolved.abatement = at("2025-12-31");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved), first, last), Truth::no);
  resolved.abatement = at("2026-01-01");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved), first, last), Truth::yes);
  // An abatement Period is half-open: [low, high) ends the day before a day-precision high.
  resolved.abatement = span("2025-06-01", "2026-01-01");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved), first, last), Truth::no);
  // No onset (a recordedDate is none): no known start, so nothing is certain.
  Fact noOnset = condition("x", {}, "active");
  EXPECT_EQ(startsOnOrBefore(prevalenceInterval(noOnset), last), Truth::uncertain);
  EXPECT_EQ(startsDuring(prevalenceInterval(noOnset), first, last), Truth::uncertain);
  EXPECT_EQ(overlaps(prevalenceInterval(noOnset), first, last), Truth::uncertain);
}

TEST(DayLogic, AgeInWholeYearsAndItsRangeForAnImpreciseBirthDate) {
  EXPECT_EQ(wholeYearsBetween(day("1984-12-31"), day("2026-12-30")), 41);
  EXPECT_EQ(wholeYearsBetween(day("1984-12-31"), day("2026-12-31")), 42);
  EXPECT_EQ(wholeYearsBetween(day("2000-02-29"), day("2001-02-28")), 1);  // as date + 1 year counts
  const AgeRange year = ageAt(date("1984"), day("2026-06-30"), day("2026-06-30"));
  EXPECT_EQ(year.least, 41);
  EXPECT_EQ(year.most, 42);
  EXPECT_EQ(ageInRange(year, 42, 74), Truth::uncertain);
  EXPECT_EQ(ageInRange(ageAt(date("1984"), day("2026-12-31"), day("2026-12-31")), 42, 74), Truth::yes);
}

TEST(DayLogic, YearsBetweenPassesFifteenOnlyAfterTheAnniversary) {
  EXPECT_DOUBLE_EQ(yearsBetween(day("2011-03-01"), day("2026-03-01")), 15.0);
  EXPECT_GT(yearsBetween(day("2011-03-01"), day("2026-03-02")), 15.0);
  EXPECT_EQ(addYears(day("2024-02-29"), 1), day("2025-02-28"));
}

}  // namespace
}  // namespace tavrin::measures
