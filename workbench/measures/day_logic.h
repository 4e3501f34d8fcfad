#pragma once
// The measures' timing comparisons, as CQL compares date-times: component by component, from the
// year down to the precision asked ("day of") or to the millisecond, stopping where either value's
// precision runs out, which gives null (uncertain, counted as not met). A dateTime with a time is
// compared in UTC, as the Measurement Period is. A value less precise than a day is thus decided
// only where a coarser component differs: "2026-05" lies within day of 2026, "2026-12" may not.
// Interval semantics follow QICoreCommon 4.0.000 (toInterval, latest, prevalenceInterval,
// abatementInterval) and FHIRHelpers 4.4.000 (ToInterval of a Period).
//
// The range of days a value can mean (first … last) is kept beside it for what is not a CQL
// comparison: ages, the worklist's dates and the lung rule's "within the last year".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

enum class Truth : std::uint8_t { no, uncertain, yes };

// Three-valued and / or, as CQL's.
constexpr Truth operator&&(Truth a, Truth b) {
  if (a == Truth::no || b == Truth::no) return Truth::no;
  if (a == Truth::uncertain || b == Truth::uncertain) return Truth::uncertain;
  return Truth::yes;
}
constexpr Truth operator||(Truth a, Truth b) {
  if (a == Truth::yes || b == Truth::yes) return Truth::yes;
  if (a == Truth::uncertain || b == Truth::uncertain) return Truth::uncertain;
  return Truth::no;
}
constexpr Truth truthOf(bool b) { return b ? Truth::yes : Truth::no; }

// A CQL DateTime value: year, month, day, hour, minute, second, millisecond, of which the first
// `precision` are known; a time is in UTC.
struct Moment {
  std::array<std::int32_t, 7> parts{};
  std::uint8_t precision = 0;
  static Moment startOfDay(std::int32_t day);  // 00:00:00.000
  static Moment endOfDay(std::int32_t day);    // 23:59:59.999
};

// How far a comparison looks: "day of" stops at the day, a comparison without one at the
// millisecond.
enum class Precision : std::uint8_t { day = 3, millisecond = 7 };

// CQL's comparison of two DateTimes to a precision: below, equal or above (-1, 0, 1), or null
// (-2) where one value has a component the other lacks and all before it are equal.
int compareMoments(const Moment& a, const Moment& b, Precision precision);

// One end of an interval: a date-time, unbounded (a closed null boundary), or unknown (an open
// null boundary, or no date at all).
struct DayPoint {
  enum class Kind : std::uint8_t { unknown, minusInfinity, days, plusInfinity };
  Kind kind = Kind::unknown;
  std::int32_t first = 0;  // the days it can mean
  std::int32_t last = 0;
  const record::FhirDate* date = nullptr;  // the date written, when there is one
  Moment at;
  const record::AgeSpan* age = nullptr;  // the age written, for a point made from one

  static DayPoint of(const record::FhirDate& d);
  static DayPoint of(const Moment& m);
  static DayPoint unknown() { return {}; }
  static DayPoint minusInfinity() { return {Kind::minusInfinity}; }
  static DayPoint plusInfinity() { return {Kind::plusInfinity}; }
  bool isDays() const { return kind == Kind::days; }
  bool exactDay() const { return kind == Kind::days && first == last; }
};

struct DayInterval {
  DayPoint start;
  DayPoint end;
};

// A point against a date-time at a precision (CQL's same or before, same or after).
Truth sameOrBefore(const DayPoint& p, const Moment& m, Precision precision);
Truth sameOrAfter(const DayPoint& p, const Moment& m, Precision precision);

// A point against one day or a window of days (both ends included), "day of".
inline Truth onOrBefore(const DayPoint& p, std::int32_t day) {
  return sameOrBefore(p, Moment::endOfDay(day), Precision::day);
}
inline Truth onOrAfter(const DayPoint& p, std::int32_t day) {
  return sameOrAfter(p, Moment::startOfDay(day), Precision::day);
}
inline Truth within(const DayPoint& p, std::int32_t first, std::int32_t last) {
  return onOrAfter(p, first) && onOrBefore(p, last);
}
// "on or before end of" a period ending on `day`, to the millisecond: 23:59:59.999 that day.
inline Truth onOrBeforeEndOf(const DayPoint& p, std::int32_t day) {
  return sameOrBefore(p, Moment::endOfDay(day), Precision::millisecond);
}

// Not CQL: whether every day a point can mean is on or before a day, or within a window (both
// ends included); uncertain when only some are.
Truth everyDayOnOrBefore(const DayPoint& p, std::int32_t day);
Truth everyDayWithin(const DayPoint& p, std::int32_t first, std::int32_t last);

// The interval operators the measures use, "day of" a window of whole days.
inline Truth endsDuring(const DayInterval& i, std::int32_t first, std::int32_t last) {
  return within(i.end, first, last);
}
inline Truth startsDuring(const DayInterval& i, std::int32_t first, std::int32_t last) {
  return within(i.start, first, last);
}
inline Truth overlaps(const DayInterval& i, std::int32_t first, std::int32_t last) {
  return onOrBefore(i.start, last) && onOrAfter(i.end, first);
}
inline Truth includedIn(const DayInterval& i, std::int32_t first, std::int32_t last) {
  return onOrAfter(i.start, first) && onOrBefore(i.end, last);
}
inline Truth endsOnOrBefore(const DayInterval& i, std::int32_t day) { return onOrBefore(i.end, day); }
inline Truth startsOnOrBefore(const DayInterval& i, std::int32_t day) { return onOrBefore(i.start, day); }
// "ends / starts on or before end of" a period ending on `day`, to the millisecond.
inline Truth endsOnOrBeforeEndOf(const DayInterval& i, std::int32_t day) { return onOrBeforeEndOf(i.end, day); }
inline Truth startsOnOrBeforeEndOf(const DayInterval& i, std::int32_t day) { return onOrBeforeEndOf(i.start, day); }

// toInterval of a dateTime, Period or age: a dateTime is [d, d]; a Period [start, end] with a
// missing end unbounded and a missing start unknown; an age [birth + low, birth + high + 1 year);
// no value gives an interval of unknown ends.
DayInterval toInterval(const record::TimeSpan& span, const record::FhirDate& birthDate);
// latest(): the end of toInterval when it has one, else its start.
DayPoint latest(const record::TimeSpan& span, const record::FhirDate& birthDate);
// "date from" a date or dateTime: its date as written, without the time (at most a day's precision).
DayPoint dateFrom(const record::FhirDate& d);
// A Condition's prevalenceInterval (status in Fact::status, onset in when, abatement in abatement).
DayInterval prevalenceInterval(const record::Fact& condition, const record::FhirDate& birthDate);

// A point that is one instant: a dateTime with a time.
inline bool isInstant(const DayPoint& p) {
  return p.isDays() && p.date && p.date->precision == record::DatePrecision::time;
}
// Whether `a` can be as late as `b` or later: two instants by their instants (in UTC), other
// points by the days they can mean.
inline bool mayBeOnOrAfter(const DayPoint& a, const DayPoint& b) {
  return isInstant(a) && isInstant(b) ? a.date->utcMillis >= b.date->utcMillis : a.last >= b.first;
}
// The order of a sort by a point, ascending: two instants by their instants, other points by
// their last day, then their first.
inline bool sortsOnOrAfter(const DayPoint& a, const DayPoint& b) {
  if (isInstant(a) && isInstant(b)) return a.date->utcMillis >= b.date->utcMillis;
  return a.last > b.last || (a.last == b.last && a.first >= b.first);
}

// The date part of a point's date as written ("2024-03-02", "2024-03", "2024"), or of the day,
// month or year it names, after the age it was made from ("at age 60 (2020-12-31)"), or
// "(no date)".
std::string pointText(const DayPoint& p);
// An age written for a date: "at age 55", "at age 50–52", "at age 7 months".
std::string ageText(const record::AgeSpan& age);

// The earliest day a fact's timing can mean, or nothing when it carries no date.
bool earliestDay(const record::Fact& fact, std::int32_t& day);

// AgeInYearsAt for a birth date and a day range: the least and greatest whole years it can be.
struct AgeRange {
  int least = 0;
  int most = 0;
  bool exact() const { return least == most; }
};
AgeRange ageAt(const record::FhirDate& birthDate, std::int32_t firstDay, std::int32_t lastDay);
Truth ageInRange(const AgeRange& age, int low, int high);

}  // namespace tavrin::measures
