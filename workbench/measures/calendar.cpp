/*
 * Converts day numbers to calendar dates and counts years between them. Both year counts rest on
 * addYears, so they share its treatment of 29 February.
 */
#include "calendar.h"

#include "tavrin/record/fhir_date.h"

namespace tavrin::measures {
CivilDate civilDate(std::int32_t day) {
  const record::YearMonthDay ymd = record::yearMonthDay(day);
  return {ymd.year, ymd.month, ymd.day};
}

int yearOf(std::int32_t day) { return civilDate(day).year; }

std::int32_t addYears(std::int32_t day, int years) {
  const CivilDate c = civilDate(day);
  const int year = c.year + years;
  // 29 February 2020 plus 1 year gives 28 February 2021; plus 4 years it stays the 29th.
  const int d = c.month == 2 && c.day == 29 && !record::isLeapYear(year) ? 28 : c.day;
  return record::dayNumber(year, c.month, d);
}

int wholeYearsBetween(std::int32_t from, std::int32_t to) {
  if (to < from) return -wholeYearsBetween(to, from);
  // The most years whose anniversary (as addYears counts it) is not after `to`.
  int years = civilDate(to).year - civilDate(from).year;
  // From 15 June 2000 to 1 March 2020 the years differ by 20, but that anniversary is still ahead,
  // so the answer is 19.
  if (addYears(from, years) > to) --years;
  return years;
}

double yearsBetween(std::int32_t from, std::int32_t to) {
  if (to < from) return -yearsBetween(to, from);
  const int whole = wholeYearsBetween(from, to);
  const std::int32_t anniversary = addYears(from, whole);
  const std::int32_t next = addYears(from, whole + 1);
  return whole + static_cast<double>(to - anniversary) / static_cast<double>(next - anniversary);
}

}  // namespace tavrin::measures
