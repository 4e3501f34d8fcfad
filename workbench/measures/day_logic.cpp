#include "day_logic.h"

#include <algorithm>

#include "calendar.h"

namespace tavrin::measures {
namespace {

using record::DatePrecision;
using record::FhirDate;
using record::TimeSpan;

// A dateTime is written as a span with the same value at both ends; anything else is a Period.
bool isDateTime(const TimeSpan& span) { return span.start.present() && span.start.text == span.end.text; }

// The end of a half-open [low, high) at the high's own precision: the unit before it (CQL's
// predecessor). A dateTime with a time keeps its day.
DayPoint predecessor(const FhirDate& d) {
  switch (d.precision) {
    case DatePrecision::year: {
      const int y = yearOf(d.firstDay) - 1;
      return DayPoint::range(record::dayNumber(y, 1, 1), record::dayNumber(y, 12, 31));
    }
    case DatePrecision::month: {
      const CivilDate c = civilDate(d.firstDay - 1);
      return DayPoint::range(record::dayNumber(c.year, c.month, 1), d.firstDay - 1);
    }
    case DatePrecision::day: return DayPoint::range(d.firstDay - 1, d.firstDay - 1);
    case DatePrecision::time: return DayPoint::of(d);
    case DatePrecision::none: break;
  }
  return DayPoint::unknown();
}

// The end of abatementInterval(), or unknown when it has none.
DayPoint abatementEnd(const TimeSpan& abatement) {
  if (!abatement.present()) return DayPoint::unknown();
  if (isDateTime(abatement)) return DayPoint::of(abatement.start);
  // Interval[low, high): an absent high is an open null boundary.
  return abatement.end.present() ? predecessor(abatement.end) : DayPoint::unknown();
}

}  // namespace

DayPoint DayPoint::of(const FhirDate& d) {
  if (!d.present()) return unknown();
  DayPoint p = range(d.firstDay, d.lastDay);
  p.date = &d;
  return p;
}

Truth onOrBefore(const DayPoint& p, std::int32_t day) {
  switch (p.kind) {
    case DayPoint::Kind::minusInfinity: return Truth::yes;
    case DayPoint::Kind::plusInfinity: return Truth::no;
    case DayPoint::Kind::unknown: return Truth::uncertain;
    case DayPoint::Kind::days: break;
  }
  if (p.last <= day) return Truth::yes;
  return p.first > day ? Truth::no : Truth::uncertain;
}

Truth onOrAfter(const DayPoint& p, std::int32_t day) {
  switch (p.kind) {
    case DayPoint::Kind::minusInfinity: return Truth::no;
    case DayPoint::Kind::plusInfinity: return Truth::yes;
    case DayPoint::Kind::unknown: return Truth::uncertain;
    case DayPoint::Kind::days: break;
  }
  if (p.first >= day) return Truth::yes;
  return p.last < day ? Truth::no : Truth::uncertain;
}

Truth within(const DayPoint& p, std::int32_t first, std::int32_t last) {
  return onOrAfter(p, first) && onOrBefore(p, last);
}

DayInterval toInterval(const TimeSpan& span) {
  if (!span.present()) return {};
  if (isDateTime(span)) return {DayPoint::of(span.start), DayPoint::of(span.start)};
  // FHIRHelpers: Interval[start, end] with a start, Interval(start, end] without one.
  if (!span.start.present()) return {DayPoint::unknown(), DayPoint::of(span.end)};
  return {DayPoint::of(span.start), span.end.present() ? DayPoint::of(span.end) : DayPoint::plusInfinity()};
}

DayPoint latest(const TimeSpan& span) {
  const DayInterval i = toInterval(span);
  return i.end.isDays() ? i.end : i.start;
}

DayInterval prevalenceInterval(const record::Fact& condition) {
  DayInterval i;
  // Interval[start of onset.toInterval(), …]: a condition without an onset (a recordedDate is no
  // onset) has no known start, as the reference engine reads it, so nothing starts or overlaps
  // for certain.
  const DayInterval onset = toInterval(condition.when);
  i.start = onset.start.isDays() ? onset.start : DayPoint::unknown();
  const DayPoint abated = abatementEnd(condition.abatement);
  const std::string_view status = condition.status;
  if (status == "active" || status == "recurrence" || status == "relapse")
    i.end = abated.isDays() ? abated : DayPoint::plusInfinity();  // closed: a null end is unbounded
  else i.end = abated;  // open when there is no abatement date: the end is unknown
  return i;
}

std::string pointText(const DayPoint& p) {
  if (p.date) return p.date->text.substr(0, 10);
  if (p.isDays())
    return p.first == p.last ? record::dayText(p.first) : record::dayText(p.first) + "\u2026" + record::dayText(p.last);
  return "(no date)";
}

bool earliestDay(const record::Fact& fact, std::int32_t& day) {
  if (fact.when.start.present()) {
    day = fact.when.start.firstDay;
    return true;
  }
  if (fact.when.end.present()) {
    day = fact.when.end.firstDay;
    return true;
  }
  return false;
}

AgeRange ageAt(const FhirDate& birthDate, std::int32_t firstDay, std::int32_t lastDay) {
  return {wholeYearsBetween(birthDate.lastDay, firstDay), wholeYearsBetween(birthDate.firstDay, lastDay)};
}

Truth ageInRange(const AgeRange& age, int low, int high) {
  if (age.least >= low && age.most <= high) return Truth::yes;
  if (age.most < low || age.least > high) return Truth::no;
  return Truth::uncertain;
}

}  // namespace tavrin::measures
