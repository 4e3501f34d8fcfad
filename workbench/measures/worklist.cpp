/*
 * Turns a patient's record into worklist rows, one per measure, with a status, a due day, a reason
 * in words and a sort priority. gapRow sends three measures to screeningRow, which works by
 * calendar-year windows, and lung to lungRow, which works by anniversaries. Both fill in the due
 * day first and finish through setStatus, which derives the days overdue and the priority from it.
 * worklistRows gathers the rows of the whole panel and sorts them. Rows keep pointers into the
 * panel's facts, so the panel must outlive them unmoved.
 */
#include "tavrin/measures/worklist.h"

#include <algorithm>

#include "calendar.h"
#include "lung_screening.h"
#include "screening_measure.h"
#include "tavrin/measures/evaluate_measure.h"
#include "tavrin/measures/fact_text.h"
#include "tavrin/measures/sex_reading.h"

namespace tavrin::measures {
namespace {

using record::dayText;

// An imprecise birth date can leave two possible ages, which then read as "41 or 42".
std::string ageWords(const AgeRange& age) {
  return age.exact() ? std::to_string(age.least) : std::to_string(age.least) + " or " + std::to_string(age.most);
}

// Looks up which of the fact's codes lies in the test's value set, so the text cites the code that
// made it count and not merely the first one recorded.
std::string evidenceOf(const record::RecordPanel& panel, const ValueSetIndex& valueSets, const TestHit& hit) {
  return factEvidence(panel, *hit.fact, hit.kind->label, pointText(hit.date),
                      valueSets.firstIn(hit.kind->valueSet, hit.fact->code));
}

// A finding without a fact gives its bare description. One that rests on two facts cites both,
// joined by "with", so that a reader can check each source.
std::string findingEvidence(const record::RecordPanel& panel, const Finding& f) {
  std::string text(f.what);
  if (!f.fact) return text;
  const auto when = [](const Fact& fact) { return fact.when.present() ? whenText(fact.when) : std::string(); };
  text = factEvidence(panel, *f.fact, f.what, when(*f.fact));
  if (f.also) text += " with " + factEvidence(panel, *f.also, f.alsoWhat, when(*f.also));
  return text;
}

// Call it once row.dueBy is final: the days overdue and the priority are computed from it here and
// are not refreshed later. Without a due day an overdue row would get 0 days.
void setStatus(GapRow& row, ScreeningStatus status, std::int32_t asOf) {
  row.status = status;
  int untilDue = 0;
  if (status == ScreeningStatus::overdue && row.dueBy) row.daysOverdue = std::max(0, asOf - *row.dueBy);
  if (status == ScreeningStatus::due && row.dueBy) untilDue = *row.dueBy - asOf;
  row.priority = rowPriority(status, row.daysOverdue, untilDue);
}

// Status from a covering test's next due day.
ScreeningStatus statusBefore(std::int32_t nextDue, std::int32_t asOf) {
  if (asOf >= nextDue) return ScreeningStatus::overdue;
  // With a due day of 2027-01-01 and a window of 90 days, 2026-10-02 is still satisfied and
  // 2026-10-03 is due.
  return asOf < nextDue - dueWindowDays ? ScreeningStatus::satisfied : ScreeningStatus::due;
}

std::string dueText(ScreeningStatus status, std::int32_t nextDue, std::int32_t asOf) {
  std::string text = "next due " + dayText(nextDue);
  if (status == ScreeningStatus::due) text += " (in " + std::to_string(nextDue - asOf) + " days)";
  return text;
}

// The first day on which a test dated `date` no longer counts for the calendar year containing it:
// 1 January after the last year whose window starts on or before the test's earliest day.
std::int32_t nextDueOf(const TestKind& kind, const DayPoint& date) {
  // Starts at the latest year that could reach back to the test and steps down until the window
  // opens on or before it. A mammogram of 2024-11-15 lies after 2024-10-01, where the 2026 window
  // opens, so it falls due on 2027-01-01; one of 2024-09-30 misses that window and falls due a
  // year earlier. Taking the earliest possible day of a vague date avoids promising cover that may
  // not exist.
  int year = yearOf(date.first) + kind.yearsBack;
  while (windowStart(kind, MeasurePeriod::calendarYear(year)) > date.first) --year;
  return record::dayNumber(year + 1, 1, 1);
}

// Checks birth date, age, sex and exclusion in that order and returns at the first that settles
// the row, so the reason names the earliest obstacle. The tests are weighed only for patients who
// pass all four.
GapRow screeningRow(const record::RecordPanel& panel, std::uint32_t index, const MeasureSpec& spec,
                    const ValueSetIndex& valueSets, std::int32_t asOf) {
  const record::PatientRecord& p = panel.patients[index];
  const int year = yearOf(asOf);
  const MeasurePeriod period = MeasurePeriod::calendarYear(year);
  const MeasureEvaluation e = evaluateScreening(spec, {p, valueSets, period, asOf, true});
  GapRow row;
  row.patientIndex = index;
  row.measure = spec.id;
  row.result = e.result;
  // The measure's own verdict where it reads sex otherwise than the worklist.
  if (spec.femaleOnly && worklistOnlyReadsFemale(p)) {
    // Evaluated again without the final flag, so the stored result is the measure's own verdict
    // while the status below still follows the first evaluation.
    row.result = evaluateScreening(spec, {p, valueSets, period, asOf}).result;
    row.measureNote = sexReadingNote(p);
  }
  if (p.birthDate.present()) row.age = ageAt(p.birthDate, asOf, asOf).least;

  const std::string yearText = std::to_string(year);
  const std::string ageRange = std::to_string(spec.ageLow) + "\u2013" + std::to_string(spec.ageHigh);
  if (!e.birthDateKnown) {
    row.reason = "Birth date missing";
    setStatus(row, ScreeningStatus::unknown, asOf);
    return row;
  }
  // Anything but a clear yes ends here: a clear no gives not applicable, an uncertain age gives
  // unknown. The sex check below splits the same way.
  if (e.ageInRange != Truth::yes) {
    const std::string age = "age " + ageWords(e.age) + " at the end of " + yearText + " (" + ageRange + ")";
    row.reason = e.ageInRange == Truth::no ? "Outside the age range: " + age
                                           : "Birth date " + p.birthDate.text + " too imprecise: " + age;
    setStatus(row, e.ageInRange == Truth::no ? ScreeningStatus::na : ScreeningStatus::unknown, asOf);
    return row;
  }
  if (e.sexInRange != Truth::yes) {
    row.reason = e.sexInRange == Truth::no ? "Not female" : "Sex not recorded";
    setStatus(row, e.sexInRange == Truth::no ? ScreeningStatus::na : ScreeningStatus::unknown, asOf);
    return row;
  }
  if (e.exclusion.truth == Truth::yes) {
    row.reason = "Excluded: " + findingEvidence(panel, e.exclusion);
    setStatus(row, ScreeningStatus::na, asOf);
    return row;
  }

  // The test that counts longest, among those surely dated on or before the as-of day.
  const TestHit* best = nullptr;
  std::int32_t bestDue = 0;
  const TestHit* imprecise = nullptr;
  for (const TestHit& hit : e.tests) {
    // A vague date must lie wholly on or before the as-of day, and the patient must surely have
    // been old enough. Other hits cannot prove cover, but the first is remembered because it may
    // explain an unknown status.
    const bool sure = hit.date.isDays() && hit.date.last <= asOf && hit.oldEnough == Truth::yes;
    if (!sure) {
      if (!imprecise) imprecise = &hit;
      continue;
    }
    const std::int32_t due = nextDueOf(*hit.kind, hit.date);
    // The longest cover wins, and between tests with the same due day the later one does, so the
    // row cites the most recent evidence.
    if (!best || due > bestDue || (due == bestDue && hit.date.last > best->date.last)) {
      best = &hit;
      bestDue = due;
    }
    // A usable hit may still straddle the start of this year's window. It stays a candidate for
    // best and also stands by as the reason for unknown.
    if (hit.inPeriod == Truth::uncertain && !imprecise) imprecise = &hit;
  }

  ScreeningStatus status;
  const bool sameNoun = spec.testNoun == (best ? best->kind->noun : spec.testNoun);
  if (best) {
    row.lastTest = best->fact;
    row.lastEvidenceOn = best->date.last;
    row.dueBy = bestDue;
    row.evidence = evidenceOf(panel, valueSets, *best);
  }
  // The order of these branches is the rule: a test that surely still counts beats everything, a
  // vague one that might count gives unknown instead of overdue, and an expired or absent test
  // gives overdue.
  if (best && bestDue > asOf) {
    status = statusBefore(bestDue, asOf);
    std::string label(best->kind->label);
    row.reason = label + " " + pointText(best->date) + " counts through " + std::to_string(yearOf(bestDue) - 1) + "; " +
                 dueText(status, bestDue, asOf);
  } else if (imprecise) {
    status = ScreeningStatus::unknown;
    row.reason =
        std::string(imprecise->kind->label) + " " + pointText(imprecise->date) +
        (imprecise->oldEnough == Truth::uncertain ? ": birth date too imprecise to tell the age at the test"
                                                  : " too imprecise to tell whether it counts for " + yearText);
    if (best) row.reason += "; last dated: " + std::string(best->kind->noun) + " " + pointText(best->date);
  } else if (best) {
    status = ScreeningStatus::overdue;
    row.reason = "No " + std::string(spec.testNoun) + " since " +
                 (sameNoun ? "" : std::string(best->kind->noun) + " ") + pointText(best->date) + "; next due " +
                 dayText(bestDue);
  } else {
    status = ScreeningStatus::overdue;
    // Counts from the latest possible birth day, so a vague birth date does not make the patient
    // due too early. Born 1980-05-05 with a lower age of 42, the due day is 2022-01-01.
    const int firstYear = yearOf(p.birthDate.lastDay) + spec.ageLow;
    row.dueBy = record::dayNumber(std::min(firstYear, year), 1, 1);
    row.reason = "No " + std::string(spec.testNoun) + " on record; due since " + dayText(*row.dueBy) + " (age " +
                 std::to_string(spec.ageLow) + " in " + std::to_string(std::min(firstYear, year)) + ")";
  }
  // A missing visit adds a note and leaves the status alone. An uncertain exclusion is treated
  // likewise, so the patient stays on the list with the doubt spelled out.
  if (e.encounter.truth != Truth::yes) row.reason += "; no qualifying visit in " + yearText + " yet";
  if (e.exclusion.truth == Truth::uncertain)
    row.reason += "; possible exclusion, date too imprecise: " + findingEvidence(panel, e.exclusion);
  setStatus(row, status, asOf);
  return row;
}

// Next due is one year after the last CT, not a 1 January. The CT is recorded before eligibility
// is judged, so a row for an ineligible patient still shows it.
GapRow lungRow(const record::RecordPanel& panel, std::uint32_t index, std::int32_t asOf) {
  const record::PatientRecord& p = panel.patients[index];
  const LungAssessment a = assessLung(p, asOf);
  GapRow row;
  row.patientIndex = index;
  row.measure = MeasureId::lung;
  if (a.birthDateKnown) row.age = a.age.least;
  const int year = yearOf(asOf);
  const MeasurePeriod period = MeasurePeriod::calendarYear(year);
  static const ValueSetIndex none;
  row.result = evaluateMeasure(MeasureId::lung, p, none, period, asOf);

  if (a.lastLdct) {
    row.lastTest = a.lastLdct;
    row.lastEvidenceOn = a.ldctDate.last;
    row.dueBy = addYears(a.ldctDate.first, 1);
    row.evidence = factEvidence(panel, *a.lastLdct, "Low-dose CT", pointText(a.ldctDate));
  }
  if (a.eligible != Truth::yes) {
    row.reason = a.eligible == Truth::no ? "Not eligible: " + a.reason
                                         : "Eligibility unknown, " + a.missing + " needed: " + a.reason;
    setStatus(row, a.eligible == Truth::no ? ScreeningStatus::na : ScreeningStatus::unknown, asOf);
    return row;
  }
  ScreeningStatus status;
  if (a.lastLdct) {
    // A CT dated just 2025 may be a year old on any day from 2026-01-01 to 2026-12-31, and in
    // between the status is unknown. With an exact date both ends coincide and this case cannot
    // arise.
    const std::int32_t latestDue = addYears(a.ldctDate.last, 1);
    if (asOf >= *row.dueBy && asOf < latestDue) {
      status = ScreeningStatus::unknown;
      row.reason = "Low-dose CT " + pointText(a.ldctDate) + " too imprecise to tell whether a year has passed";
    } else {
      status = statusBefore(*row.dueBy, asOf);
      row.reason = status == ScreeningStatus::overdue
                       ? "No low-dose CT since " + pointText(a.ldctDate) + "; next due " + dayText(*row.dueBy)
                       : "Low-dose CT " + pointText(a.ldctDate) + "; " + dueText(status, *row.dueBy, asOf);
    }
  } else {
    status = ScreeningStatus::overdue;
    row.dueBy = addYears(p.birthDate.lastDay, 50);
    row.reason = "No low-dose CT on record; due since " + dayText(*row.dueBy) + " (age 50)";
  }
  row.reason += "; eligible: " + a.reason;
  setStatus(row, status, asOf);
  return row;
}

}  // namespace

// Bands lie a million apart so that they cannot mix. Overdue days are capped at 999,999. Due rows
// rise as the day nears: with a 90-day window, 90 days left gives 1,000,001 and 1 day left gives
// 1,000,090.
int rowPriority(ScreeningStatus status, int daysOverdue, int daysUntilDue) {
  switch (status) {
    case ScreeningStatus::overdue: return 2'000'000 + std::min(std::max(daysOverdue, 0), 999'999);
    case ScreeningStatus::due: return 1'000'000 + (dueWindowDays + 1 - std::clamp(daysUntilDue, 1, dueWindowDays));
    case ScreeningStatus::unknown: return 1;
    default: return 0;
  }
}

GapRow gapRow(const record::RecordPanel& panel, std::uint32_t patientIndex, MeasureId measure,
              const ValueSetIndex& valueSets, std::int32_t asOfDay) {
  switch (measure) {
    case MeasureId::breast: return screeningRow(panel, patientIndex, breastSpec(), valueSets, asOfDay);
    case MeasureId::colorectal: return screeningRow(panel, patientIndex, colorectalSpec(), valueSets, asOfDay);
    case MeasureId::cervical: return screeningRow(panel, patientIndex, cervicalSpec(), valueSets, asOfDay);
    case MeasureId::lung: return lungRow(panel, patientIndex, asOfDay);
  }
  return {};
}

// Keeps the fixed measure order and does not sort by priority, unlike worklistRows.
std::vector<GapRow> patientRows(const record::RecordPanel& panel, std::uint32_t patientIndex,
                                const ValueSetIndex& valueSets, std::int32_t asOfDay) {
  std::vector<GapRow> rows;
  for (MeasureId id : allMeasures) rows.push_back(gapRow(panel, patientIndex, id, valueSets, asOfDay));
  return rows;
}

std::vector<GapRow> worklistRows(const record::RecordPanel& panel, const ValueSetIndex& valueSets,
                                 std::int32_t asOfDay) {
  std::vector<GapRow> rows;
  rows.reserve(panel.patients.size() * std::size(allMeasures));
  for (std::uint32_t i = 0; i < panel.patients.size(); ++i)
    for (MeasureId id : allMeasures) rows.push_back(gapRow(panel, i, id, valueSets, asOfDay));
  // The sort must be stable: equal priorities keep panel order and then measure order, which makes
  // the list repeatable.
  std::stable_sort(rows.begin(), rows.end(), [](const GapRow& a, const GapRow& b) { return a.priority > b.priority; });
  return rows;
}

}  // namespace tavrin::measures
