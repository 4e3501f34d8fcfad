/*
 * Checks that FHIR date text is read into the range of days it can mean and, when it has a time,
 * into a UTC instant. Expected days are written as text and compared through dayText, so those
 * checks exercise parsing and the day-number conversions together. The last test checks the
 * conversions across centuries.
 */
#include "tavrin/record/fhir_date.h"

#include <gtest/gtest.h>

namespace tavrin::record {
namespace {

TEST(FhirDate, ReadsEachPrecisionAsTheDaysItCanMean) {
  struct Case {
    const char* text;
    DatePrecision precision;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"2024", DatePrecision::year, "2024-01-01", "2024-12-31"},
      {"2024-02", DatePrecision::month, "2024-02-01", "2024-02-29"},
      {"2023-02", DatePrecision::month, "2023-02-01", "2023-02-28"},
      {"2024-03-02", DatePrecision::day, "2024-03-02", "2024-03-02"},
      // A dateTime is an instant, on the UTC day it falls on.
      {"2024-03-02T23:30:00-05:00", DatePrecision::time, "2024-03-03", "2024-03-03"},
      {"2027-01-01T00:30:00+05:00", DatePrecision::time, "2026-12-31", "2026-12-31"},
      {"1970-01-01T01:00:00+02:00", DatePrecision::time, "1969-12-31", "1969-12-31"},
      {"1900-12-31T00:00:00.125Z", DatePrecision::time, "1900-12-31", "1900-12-31"},
  };
  // In the table, 23:30 at -05:00 is 04:30 UTC the next day. The 1970 entry lies 3,600,000 ms
  // before the epoch and must round down to day -1; plain division would give day 0.
  for (const Case& c : cases) {
    auto date = parseFhirDate(c.text);
    ASSERT_TRUE(date) << c.text;
    EXPECT_EQ(date->precision, c.precision) << c.text;
    EXPECT_EQ(dayText(date->firstDay), c.first) << c.text;
    EXPECT_EQ(dayText(date->lastDay), c.last) << c.text;
    // The text stays as written even when the offset moves the day.
    EXPECT_EQ(date->text, c.text);
  }
}

TEST(FhirDate, ADateTimesInstantIsInUtc) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-01T00:00:00.5Z", 500},
      {"1970-01-01T00:00:01.23456+00:00", 1234},
      {"1970-01-01T01:00:00+01:00", 0},
      {"1969-12-31T19:00:00-05:00", 0},
      {"1969-12-31T23:59:59.999Z", -1},
      {"2026-12-31T23:30:00-05:00",
       (static_cast<std::int64_t>(dayNumber(2027, 1, 1)) * 86400 + 4 * 3600 + 1800) * 1000},
  };
  // Fractions are cut to milliseconds, not rounded: 1.23456 s gives 1234. One millisecond before
  // the epoch is -1.
  for (const auto& [text, millis] : cases) {
    const auto date = parseFhirDate(text);
    ASSERT_TRUE(date) << text;
    EXPECT_EQ(date->utcMillis, millis) << text;
  }
  // Later as instants, though earlier as written.
  EXPECT_GT(parseFhirDate("2026-12-31T08:00:00-05:00")->utcMillis,
            parseFhirDate("2026-12-31T10:00:00+09:00")->utcMillis);
}

TEST(FhirDate, RefusesWhatIsNotAFhirDate) {
  for (const char* text :
       {"", "24", "2024-13", "2023-02-29", "2024-3-02", "2024/03/02", "2024-03-02T10:00", "2024-03-02T10:00:00",
        "2024-03-02 10:00:00Z", "2024-03-02T25:00:00Z", "2024-03-02T24:00:00Z", "0000", "20240302",
        "2024-03-02T10:00:00+5:00", "2024-03-02T10:00:00+14:30", "2024-03-02T10:00:00-15:00", "2024-03-02x"})
    EXPECT_FALSE(parseFhirDate(text)) << text;
  // The limits themselves are dates.
  for (const char* text : {"2024-03-02T23:59:60Z", "2024-03-02T10:00:00+14:00", "2024-03-02T10:00:00-13:59"})
    EXPECT_TRUE(parseFhirDate(text)) << text;
}

TEST(FhirDate, DayNumbersRoundTripAcrossCenturies) {
  EXPECT_EQ(dayNumber(1970, 1, 1), 0);
  // 2000 is a leap year, being divisible by 400; 1900 is not, so only the first span contains a 29
  // February.
  EXPECT_EQ(dayNumber(2000, 3, 1) - dayNumber(2000, 2, 28), 2);
  EXPECT_EQ(dayNumber(1900, 3, 1) - dayNumber(1900, 2, 28), 1);
  // Steps of 97 days land on varied months and days, on both sides of day 0.
  for (int day = dayNumber(1850, 1, 1); day < dayNumber(2150, 1, 1); day += 97) {
    auto text = dayText(day);
    auto parsed = parseFhirDate(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->firstDay, day);
  }
}

}  // namespace
}  // namespace tavrin::record
