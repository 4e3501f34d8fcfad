#include "day_logic.h"

#include <algorithm>
#include <optional>

#include "calendar.h"

namespace tavrin::measures {
namespace {

using record::AgeUnit;
using record::DatePrecision;
using record::FhirDate;
using record::TimeSpan;

constexpr std::int64_t dayMillis = 86'400'000;

std::int32_t floorDay(std::int64_t millis) {
  return static_cast<std::int32_t>(millis >= 0 ? millis / dayMillis : -((-millis + dayMillis - 1) / dayMillis));
}

Moment dayMoment(std::int32_t day, std::uint8_t precision) {
  const record::YearMonthDay ymd = record::yearMonthDay(day);
  Moment m;
  m.parts = {ymd.year, ymd.month, ymd.day, 0, 0, 0, 0};
  m.precision = precision;
  return m;
}

// A UTC instant to the second (6) or the millisecond (7).
Moment instantMoment(std::int64_t millis, std::uint8_t precision) {
  const std::int32_t day = floorDay(millis);
  Moment m = dayMoment(day, precision);
  const auto inDay = static_cast<std::int32_t>(millis - std::int64_t{day} * dayMillis);
  m.parts[3] = inDay / 3'600'000;
  m.parts[4] = inDay / 60'000 % 60;
  m.parts[5] = inDay / 1000 % 60;
  m.parts[6] = precision == 7 ? inDay % 1000 : 0;
  return m;
}

std::int64_t millisOf(const Moment& m) {
  return std::int64_t{record::dayNumber(m.parts[0], m.parts[1], m.parts[2])} * dayMillis +
         ((m.parts[3] * 60 + m.parts[4]) * 60 + std::int64_t{m.parts[5]}) * 1000 + m.parts[6];
}

// The digits of a parsed date's text ("YYYY-MM-DD…") at `at`.
std::int32_t digitsAt(const std::string& text, std::size_t at, std::size_t width) {
  std::int32_t value = 0;
  for (std::size_t i = at; i < at + width; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// A date as written, to its precision; a dateTime with a time in UTC, precise to the millisecond
// when it has a fraction of a second.
Moment momentOf(const FhirDate& d) {
  Moment m;
  m.parts = {0, 1, 1, 0, 0, 0, 0};  // the components a less precise date lacks, as its first day has them
  switch (d.precision) {
    case DatePrecision::day: m.parts[2] = digitsAt(d.text, 8, 2); [[fallthrough]];
    case DatePrecision::month: m.parts[1] = digitsAt(d.text, 5, 2); [[fallthrough]];
    case DatePrecision::year:
      m.parts[0] = digitsAt(d.text, 0, 4);
      m.precision = static_cast<std::uint8_t>(d.precision);
      return m;
    case DatePrecision::time: return instantMoment(d.utcMillis, d.text.size() > 19 && d.text[19] == '.' ? 7 : 6);
    case DatePrecision::none: break;
  }
  return {};
}

int daysInMonth(int year, int month) {
  return record::dayNumber(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) -
         record::dayNumber(year, month, 1);
}

// A date (precision year, month or day) moved by whole months, the day kept but not past the
// month's end, as CQL's date + months and + years do.
Moment addMonths(Moment m, std::int64_t months) {
  const std::int64_t index = std::int64_t{m.parts[0]} * 12 + (m.parts[1] - 1) + months;
  m.parts[0] = static_cast<std::int32_t>(index >= 0 ? index / 12 : (index - 11) / 12);
  m.parts[1] = static_cast<std::int32_t>(index - std::int64_t{m.parts[0]} * 12) + 1;
  if (m.precision >= 3) m.parts[2] = std::min(m.parts[2], daysInMonth(m.parts[0], m.parts[1]));
  return m;
}

// Date + a whole calendar quantity. A unit finer than the date's precision cannot be added (the
// result is unknown).
std::optional<Moment> addCalendar(const Moment& m, std::int64_t n, AgeUnit unit) {
  if (m.precision == 0 || m.precision > 3) return std::nullopt;
  switch (unit) {
    case AgeUnit::year: return addMonths(m, n * 12);
    case AgeUnit::month: return m.precision >= 2 ? std::optional(addMonths(m, n)) : std::nullopt;
    case AgeUnit::week:
    case AgeUnit::day:
      if (m.precision < 3) return std::nullopt;
      return dayMoment(record::dayNumber(m.parts[0], m.parts[1], m.parts[2]) +
                           static_cast<std::int32_t>(unit == AgeUnit::week ? n * 7 : n),
                       3);
    case AgeUnit::none: break;
  }
  return std::nullopt;
}

// The unit before a value at its own precision (CQL's predecessor): the end of a half-open
// [low, high).
DayPoint predecessor(const DayPoint& p) {
  if (!p.isDays()) return p;
  const Moment& m = p.at;
  switch (m.precision) {
    case 1: return DayPoint::of(dayMoment(record::dayNumber(m.parts[0] - 1, 1, 1), 1));
    case 2: return DayPoint::of(addMonths(m, -1));
    case 3: return DayPoint::of(dayMoment(record::dayNumber(m.parts[0], m.parts[1], m.parts[2]) - 1, 3));
    case 6: return DayPoint::of(instantMoment(millisOf(m) - 1000, 6));
    case 7: return DayPoint::of(instantMoment(millisOf(m) - 1, 7));
    default: break;
  }
  return DayPoint::unknown();
}

// Birth date + an age (toInterval's and abatementInterval's Quantity cases), or unknown.
DayPoint afterBirth(const FhirDate& birthDate, std::int32_t amount, AgeUnit unit, bool plusAYear) {
  if (!birthDate.present()) return DayPoint::unknown();
  std::optional<Moment> m = addCalendar(momentOf(birthDate), amount, unit);
  if (m && plusAYear) m = addCalendar(*m, 1, AgeUnit::year);
  return m ? DayPoint::of(*m) : DayPoint::unknown();
}

// [birth + low, birth + high + 1 year): a closed interval ending the unit before.
DayInterval ageInterval(const record::AgeSpan& age, const FhirDate& birthDate) {
  DayInterval i{afterBirth(birthDate, age.low, age.unit, false),
                predecessor(afterBirth(birthDate, age.high, age.unit, true))};
  i.start.age = i.end.age = &age;
  return i;
}

// A dateTime is written as a span with the same value at both ends; anything else is a Period.
bool isDateTime(const TimeSpan& span) { return span.start.present() && span.start.text == span.end.text; }

// The end of abatementInterval(), or unknown when it has none.
DayPoint abatementEnd(const TimeSpan& abatement, const FhirDate& birthDate) {
  if (abatement.age.present()) return ageInterval(abatement.age, birthDate).end;
  if (!abatement.present()) return DayPoint::unknown();
  if (isDateTime(abatement)) return DayPoint::of(abatement.start);
  // Interval[low, high): an absent high is an open null boundary.
  return abatement.end.present() ? predecessor(DayPoint::of(abatement.end)) : DayPoint::unknown();
}

Truth compared(const DayPoint& p, const Moment& m, Precision precision, bool before) {
  switch (p.kind) {
    case DayPoint::Kind::minusInfinity: return truthOf(before);
    case DayPoint::Kind::plusInfinity: return truthOf(!before);
    case DayPoint::Kind::unknown: return Truth::uncertain;
    case DayPoint::Kind::days: break;
  }
  const int c = compareMoments(p.at, m, precision);
  if (c == -2) return Truth::uncertain;
  return truthOf(before ? c <= 0 : c >= 0);
}

}  // namespace

std::string ageText(const record::AgeSpan& age) {
  static constexpr std::string_view units[] = {"", "", " months", " weeks", " days"};
  std::string text = "at age " + std::to_string(age.low);
  if (age.high != age.low) text += "\u2013" + std::to_string(age.high);
  return text.append(units[static_cast<std::size_t>(age.unit)]);
}

Moment Moment::startOfDay(std::int32_t day) { return dayMoment(day, 7); }

Moment Moment::endOfDay(std::int32_t day) {
  Moment m = dayMoment(day, 7);
  m.parts[3] = 23;
  m.parts[4] = m.parts[5] = 59;
  m.parts[6] = 999;
  return m;
}

int compareMoments(const Moment& a, const Moment& b, Precision precision) {
  const auto upTo = static_cast<std::uint8_t>(precision);
  for (std::uint8_t i = 0; i < upTo; ++i) {
    const bool hasA = i < a.precision, hasB = i < b.precision;
    if (!hasA && !hasB) return 0;
    if (hasA != hasB) return -2;
    if (a.parts[i] != b.parts[i]) return a.parts[i] < b.parts[i] ? -1 : 1;
  }
  return 0;
}

DayPoint DayPoint::of(const FhirDate& d) {
  if (!d.present()) return unknown();
  DayPoint p{Kind::days, d.firstDay, d.lastDay, &d, momentOf(d)};
  return p;
}

DayPoint DayPoint::of(const Moment& m) {
  DayPoint p{Kind::days, 0, 0, nullptr, m};
  const int year = m.parts[0];
  if (m.precision == 1) {
    p.first = record::dayNumber(year, 1, 1);
    p.last = record::dayNumber(year, 12, 31);
  } else if (m.precision == 2) {
    p.first = record::dayNumber(year, m.parts[1], 1);
    p.last = p.first + daysInMonth(year, m.parts[1]) - 1;
  } else {
    p.first = p.last = record::dayNumber(year, m.parts[1], m.parts[2]);
  }
  return p;
}

Truth sameOrBefore(const DayPoint& p, const Moment& m, Precision precision) { return compared(p, m, precision, true); }

Truth sameOrAfter(const DayPoint& p, const Moment& m, Precision precision) { return compared(p, m, precision, false); }

Truth everyDayOnOrBefore(const DayPoint& p, std::int32_t day) {
  switch (p.kind) {
    case DayPoint::Kind::minusInfinity: return Truth::yes;
    case DayPoint::Kind::plusInfinity: return Truth::no;
    case DayPoint::Kind::unknown: return Truth::uncertain;
    case DayPoint::Kind::days: break;
  }
  if (p.last <= day) return Truth::yes;
  return p.first > day ? Truth::no : Truth::uncertain;
}

Truth everyDayWithin(const DayPoint& p, std::int32_t first, std::int32_t last) {
  if (!p.isDays()) return everyDayOnOrBefore(p, last) && truthOf(p.kind != DayPoint::Kind::minusInfinity);
  if (p.first >= first && p.last <= last) return Truth::yes;
  return p.last < first || p.first > last ? Truth::no : Truth::uncertain;
}

DayInterval toInterval(const TimeSpan& span, const FhirDate& birthDate) {
  if (span.age.present()) return ageInterval(span.age, birthDate);
  if (!span.present()) return {};
  if (isDateTime(span)) return {DayPoint::of(span.start), DayPoint::of(span.start)};
  // FHIRHelpers: Interval[start, end] with a start, Interval(start, end] without one.
  if (!span.start.present()) return {DayPoint::unknown(), DayPoint::of(span.end)};
  return {DayPoint::of(span.start), span.end.present() ? DayPoint::of(span.end) : DayPoint::plusInfinity()};
}

DayPoint latest(const TimeSpan& span, const FhirDate& birthDate) {
  const DayInterval i = toInterval(span, birthDate);
  return i.end.isDays() ? i.end : i.start;
}

DayPoint dateFrom(const FhirDate& d) {
  if (d.precision != DatePrecision::time) return DayPoint::of(d);
  // The calendar date written, in the dateTime's own offset.
  const auto day = record::parseFhirDate(std::string_view(d.text).substr(0, 10));
  return day ? DayPoint::of(dayMoment(day->firstDay, 3)) : DayPoint::unknown();
}

DayInterval prevalenceInterval(const record::Fact& condition, const FhirDate& birthDate) {
  DayInterval i;
  // Interval[start of onset.toInterval(), …]: a condition without an onset (a recordedDate is no
  // onset) has no known start, as the reference engine reads it, so nothing starts or overlaps
  // for certain.
  const DayInterval onset = toInterval(condition.when, birthDate);
  i.start = onset.start.isDays() ? onset.start : DayPoint::unknown();
  const DayPoint abated = abatementEnd(condition.abatement, birthDate);
  const std::string_view status = condition.status;
  if (status == "active" || status == "recurrence" || status == "relapse")
    i.end = abated.isDays() ? abated : DayPoint::plusInfinity();  // closed: a null end is unbounded
  else i.end = abated;  // open when there is no abatement date: the end is unknown
  return i;
}

std::string pointText(const DayPoint& p) {
  if (p.date) return p.date->text.substr(0, 10);
  if (p.isDays()) {
    const std::string day = record::dayText(p.first);
    const std::string text = p.at.precision == 1 ? day.substr(0, 4) : p.at.precision == 2 ? day.substr(0, 7) : day;
    return p.age ? ageText(*p.age) + " (" + text + ")" : text;
  }
  return p.age ? ageText(*p.age) : "(no date)";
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
