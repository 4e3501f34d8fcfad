#include "day_logic.h"

#include <gtest/gtest.h>

#include "calendar.h"
#include "record_builder.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

// CQL compares date-times component by component and stops, with null, where one runs out of
// precision: "day of" stops at the day, a comparison without a precision at the millisecond.
TEST(DayLogic, DatesCompareComponentByComponentUntilPrecisionRunsOut) {
  struct Case {
    const char* date;
    Truth withinDayOfYear;  // within day of 2026-01-01 … 2026-12-31
    Truth byEndOfYear;      // on or before 2026-12-31T23:59:59.999Z
  };
  const Case cases[] = {
      {"2026-05", Truth::yes, Truth::yes},  // decided at the month
      {"2026-12", Truth::uncertain, Truth::uncertain},
      {"2026", Truth::uncertain, Truth::uncertain},
      {"2025-12", Truth::no, Truth::yes},
      {"2027", Truth::no, Truth::no},
      {"2026-12-30", Truth::yes, Truth::yes},
      {"2026-12-31", Truth::yes, Truth::uncertain},  // a day against milliseconds
      {"2026-12-31T23:59:58Z", Truth::yes, Truth::yes},
      {"2026-12-31T23:59:59Z", Truth::yes, Truth::uncertain},  // equal to the second only
      {"2026-12-31T23:59:59.999Z", Truth::yes, Truth::yes},
      // Offsets: compared in UTC.
      {"2027-01-01T00:30:00+05:00", Truth::yes, Truth::yes},  // 2026-12-31T19:30Z
      {"2026-12-31T23:30:00-05:00", Truth::no, Truth::no},    // 2027-01-01T04:30Z
      {"2026-01-01T03:00:00+05:00", Truth::no, Truth::yes},   // 2025-12-31T22:00Z
  };
  const std::int32_t first = day("2026-01-01"), last = day("2026-12-31");
  for (const Case& c : cases) {
    const FhirDate d = date(c.date);
    EXPECT_EQ(within(DayPoint::of(d), first, last), c.withinDayOfYear) << c.date;
    EXPECT_EQ(onOrBeforeEndOf(DayPoint::of(d), last), c.byEndOfYear) << c.date;
  }
  // A window's first day: a month that holds it is undecided at the day.
  EXPECT_EQ(within(DayPoint::of(date("2024-10")), day("2024-10-01"), last), Truth::uncertain);
  EXPECT_EQ(within(DayPoint::of(date("2024-11")), day("2024-10-01"), last), Truth::yes);
  // Not CQL: every day a date can mean, for the worklist and the lung rule.
  EXPECT_EQ(everyDayWithin(DayPoint::of(date("2026")), first, last), Truth::yes);
  EXPECT_EQ(everyDayOnOrBefore(DayPoint::of(date("2026-12")), day("2026-12-18")), Truth::uncertain);
}

// An Age or a Range of Ages is [birth + low, birth + high + 1 year), at the birth date's precision.
TEST(DayLogic, AnAgeIsTheYearFromTheBirthdayOn) {
  const FhirDate born = date("1960-03-15");
  TimeSpan age;
  age.age = {55, 55, record::AgeUnit::year};
  const DayInterval i = toInterval(age, born);
  EXPECT_EQ(i.start.first, day("2015-03-15"));
  EXPECT_EQ(i.end.first, day("2016-03-14"));
  EXPECT_EQ(pointText(i.end), "at age 55 (2016-03-14)");
  age.age = {50, 55, record::AgeUnit::year};
  EXPECT_EQ(toInterval(age, born).start.first, day("2010-03-15"));
  // A year of birth gives years: undecided at the day within their own year.
  age.age = {55, 55, record::AgeUnit::year};
  const FhirDate year = date("1960");
  EXPECT_EQ(within(toInterval(age, year).end, day("2015-01-01"), day("2015-12-31")), Truth::uncertain);
  EXPECT_EQ(within(toInterval(age, year).end, day("2016-01-01"), day("2016-12-31")), Truth::no);
  // Months cannot be added to a year, nor any age to a missing birth date.
  age.age = {660, 660, record::AgeUnit::month};
  EXPECT_FALSE(toInterval(age, year).start.isDays());
  EXPECT_EQ(toInterval(age, born).start.first, day("2015-03-15"));
  EXPECT_FALSE(toInterval(age, FhirDate{}).start.isDays());
}

TEST(DayLogic, PeriodsWithoutAnEndRunOnAndWithoutAStartAreUnknown) {
  const std::int32_t first = day("2026-01-01"), last = day("2026-12-31");
  const DayInterval open = toInterval(span("2025-06-01", ""), {});
  EXPECT_EQ(overlaps(open, first, last), Truth::yes);
  EXPECT_EQ(endsDuring(open, first, last), Truth::no);
  EXPECT_EQ(endsOnOrBefore(open, last), Truth::no);
  const DayInterval noStart = toInterval(span("", "2026-02-01"), {});
  EXPECT_EQ(endsDuring(noStart, first, last), Truth::yes);
  EXPECT_EQ(overlaps(noStart, first, last), Truth::uncertain);
  EXPECT_EQ(includedIn(toInterval(span("2026-03-01", "2026-03-01"), {}), first, last), Truth::yes);
  EXPECT_EQ(includedIn(toInterval(span("2026-12-31", "2027-01-01"), {}), first, last), Truth::no);
  EXPECT_EQ(overlaps(toInterval({}, {}), first, last), Truth::uncertain);  // no date at all
}

TEST(DayLogic, LatestIsTheEndWhenThereIsOneElseTheStart) {
  EXPECT_EQ(latest(span("2025-01-01", "2025-02-01"), {}).first, day("2025-02-01"));
  EXPECT_EQ(latest(span("2025-01-01", ""), {}).first, day("2025-01-01"));
  EXPECT_EQ(latest(at("2025-03-04"), {}).first, day("2025-03-04"));
}

TEST(DayLogic, PrevalenceIntervalFollowsClinicalStatusAndAbatement) {
  const std::int32_t first = day("2026-01-01"), last = day("2026-12-31");
  Fact active = condition("x", at("2020-05-01"), "active");
  EXPECT_EQ(overlaps(prevalenceInterval(active, {}), first, last), Truth::yes);  // closed: runs on
  Fact resolved = condition("x", at("2020-05-01"), "resolved");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved, {}), first, last), Truth::uncertain);  // open: end unknown
  resolved.abatement = at("2025-12-31");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved, {}), first, last), Truth::no);
  resolved.abatement = at("2026-01-01");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved, {}), first, last), Truth::yes);
  // An abatement Period is half-open: [low, high) ends the day before a day-precision high.
  resolved.abatement = span("2025-06-01", "2026-01-01");
  EXPECT_EQ(overlaps(prevalenceInterval(resolved, {}), first, last), Truth::no);
  // No onset (a recordedDate is none): no known start, so nothing is certain.
  Fact noOnset = condition("x", {}, "active");
  EXPECT_EQ(startsOnOrBefore(prevalenceInterval(noOnset, {}), last), Truth::uncertain);
  EXPECT_EQ(startsDuring(prevalenceInterval(noOnset, {}), first, last), Truth::uncertain);
  EXPECT_EQ(overlaps(prevalenceInterval(noOnset, {}), first, last), Truth::uncertain);
  // An abatement at an age ends the day before the next birthday.
  resolved.abatement = {};
  resolved.abatement.age = {65, 65, record::AgeUnit::year};
  EXPECT_EQ(overlaps(prevalenceInterval(resolved, date("1959-03-15")), first, last), Truth::no);
  EXPECT_EQ(overlaps(prevalenceInterval(resolved, date("1960-03-15")), first, last), Truth::yes);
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
