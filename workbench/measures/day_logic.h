#pragma once
// The measures' timing comparisons at day precision, over FHIR dates that may be less precise
// than a day. A date is the range of days it can mean (FhirDate firstDay … lastDay); a
// comparison that holds for every day of the range is yes, one that fails for every day is no,
// and otherwise it is uncertain, which the measures count as not met (CQL gives null).
// Interval semantics follow QICoreCommon 4.0.000 (toInterval, latest, prevalenceInterval,
// abatementInterval) and FHIRHelpers 4.4.000 (ToInterval of a Period).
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

// One end of an interval: a range of days, unbounded (a closed null boundary), or unknown (an
// open null boundary, or no date at all).
struct DayPoint {
  enum class Kind : std::uint8_t { unknown, minusInfinity, days, plusInfinity };
  Kind kind = Kind::unknown;
  std::int32_t first = 0;
  std::int32_t last = 0;
  const record::FhirDate* date = nullptr;  // the date written, when there is one

  static DayPoint of(const record::FhirDate& d);
  static DayPoint range(std::int32_t first, std::int32_t last) { return {Kind::days, first, last}; }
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

// A point against one day or a window of days (both ends included).
Truth onOrBefore(const DayPoint& p, std::int32_t day);
Truth onOrAfter(const DayPoint& p, std::int32_t day);
Truth within(const DayPoint& p, std::int32_t first, std::int32_t last);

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

// toInterval of a dateTime or Period: a dateTime is [d, d]; a Period [start, end] with a missing
// end unbounded and a missing start unknown; no value gives an interval of unknown ends.
DayInterval toInterval(const record::TimeSpan& span);
// latest(): the end of toInterval when it has one, else its start.
DayPoint latest(const record::TimeSpan& span);
// A Condition's prevalenceInterval (status in Fact::status, onset in when, abatement in abatement).
DayInterval prevalenceInterval(const record::Fact& condition);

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

// The date part of a point's date as written ("2024-03-02", "2024-03", "2024"), or "(no date)".
std::string pointText(const DayPoint& p);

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
