#pragma once
// FHIR date and dateTime values kept as written, with the calendar days they
// can stand for: a year means any day of it, a month any day of that month,
// a date its day, and a dateTime with a time is an instant, on the UTC day it
// falls on (its offset may move it from the day written), as the measures
// compare it with a UTC measurement period.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::record {

enum class DatePrecision : std::uint8_t { none, year, month, day, time };

struct YearMonthDay {
  int year = 1970;
  int month = 1;
  int day = 1;
};

bool isLeapYear(int year);
// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int32_t dayNumber(int year, int month, int day);
YearMonthDay yearMonthDay(std::int32_t day);
// The year-month-day text of a day number.
std::string dayText(std::int32_t day);

struct FhirDate {
  std::string text;  // as written; empty when absent
  DatePrecision precision = DatePrecision::none;
  std::int32_t firstDay = 0;   // the earliest day the value can mean
  std::int32_t lastDay = 0;    // the latest day the value can mean
  std::int64_t utcMillis = 0;  // a dateTime with a time: its instant, ms since 1970-01-01T00:00Z
  bool present() const { return precision != DatePrecision::none; }
  bool exactDay() const { return precision >= DatePrecision::day; }
};

// Reads a FHIR date or dateTime ("2024", "2024-03", "2024-03-02",
// "2024-03-02T10:15:00+01:00"); nullopt when the text is not one.
std::optional<FhirDate> parseFhirDate(std::string_view text);

// An age written in place of a date (an Age, or a Range of Ages): the
// patient's age from `low` to `high` (equal for an Age) in a calendar unit,
// in whole units: date arithmetic drops the fraction of a calendar unit.
enum class AgeUnit : std::uint8_t { none, year, month, week, day };
struct AgeSpan {
  std::int32_t low = 0;
  std::int32_t high = 0;
  AgeUnit unit = AgeUnit::none;
  bool present() const { return unit != AgeUnit::none; }
};

// The calendar unit of an Age's code (else its unit): UCUM's "a", "mo",
// "wk" and "d", or a calendar word ("year", "years", …); none for another.
AgeUnit ageUnitOf(std::string_view code);

// A dateTime, a Period or an age. A dateTime is a span whose start and end
// are the same value; a Period may lack either end.
struct TimeSpan {
  FhirDate start;
  FhirDate end;
  AgeSpan age;
  bool present() const { return start.present() || end.present() || age.present(); }
};

}  // namespace tavrin::record
