#include "calendar.h"

#include "tavrin/record/fhir_date.h"

namespace tavrin::measures {
namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

CivilDate civilDate(std::int32_t z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

int yearOf(std::int32_t day) { return civilDate(day).year; }

std::int32_t addYears(std::int32_t day, int years) {
  const CivilDate c = civilDate(day);
  const int year = c.year + years;
  const int d = c.month == 2 && c.day == 29 && !isLeap(year) ? 28 : c.day;
  return record::dayNumber(year, c.month, d);
}

int wholeYearsBetween(std::int32_t from, std::int32_t to) {
  if (to < from) return -wholeYearsBetween(to, from);
  // The most years whose anniversary (as addYears counts it) is not after `to`.
  int years = civilDate(to).year - civilDate(from).year;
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
