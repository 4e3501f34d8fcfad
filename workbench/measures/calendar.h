#pragma once
// Calendar arithmetic on day numbers (days since 1970-01-01, as in tavrin/record/fhir_date.h).
#include <cstdint>

namespace tavrin::measures {

struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
};

CivilDate civilDate(std::int32_t day);
int yearOf(std::int32_t day);
// The same month and day `years` later (earlier when negative); 29 February becomes 28 February
// in a common year, as CQL's date + years does.
std::int32_t addYears(std::int32_t day, int years);
// Whole years from `from` to `to` (CQL's AgeInYearsAt): the most years whose anniversary, as addYears
// counts it, is not after `to`; negative when `to` is earlier.
int wholeYearsBetween(std::int32_t from, std::int32_t to);
// Years from `from` to `to` counting the part year since the last anniversary as a fraction of
// the days to the next one: exactly N on the N-th anniversary, more than N the day after.
double yearsBetween(std::int32_t from, std::int32_t to);

}  // namespace tavrin::measures
