#pragma once
// The worklist of an imported panel as of a day: one row per patient and measure.
//
// The period is the calendar year containing the as-of day, and only facts dated on or before it
// count. A row is worked when the patient meets the measure's age (and sex) criteria at the end
// of that period and no exclusion applies; a qualifying visit is not required (a worklist works
// the gap before the visit), its absence is noted in the reason. Lung rows follow USPSTF 2021 at
// the as-of day.
//
// Status:
// - satisfied: a test counts for the period and as-of < nextDue − 90 days;
// - due: a test counts, and nextDue is at most 90 days away;
// - overdue: no test counts; daysOverdue = as-of − nextDue, where nextDue is the first day the
//   latest covering test stopped counting or, with no test on record, the first day of the first
//   period in which the patient was in the measure's age range (1 January of the year the patient
//   reached the lowest age); for lung the day the patient turned 50;
// - unknown: the record cannot decide (birth date or sex missing, a birth date too imprecise for
//   the age range, a test whose date is too imprecise to tell whether it counts, lung's missing
//   smoking facts); the reason names the missing fact;
// - na: outside the age or sex criteria, never-smoker or otherwise ineligible for lung, or excluded.
//
// nextDue is the first day on which the test no longer counts for the period containing that day,
// from the measure's own windows: a mammogram counts for every period whose window (1 October two
// years before the period, to its end) holds it, so one on 2024-11-15 counts through 2026 and is
// next due 2027-01-01; an FOBT only for its own year; a colonoscopy for ten years; a lung low-dose
// CT for one year to the day. Of several tests, the one that counts longest is the row's last test.
//
// Priority (larger first; rows are ordered by priority, then patient order, then measure order):
//   overdue:   2,000,000 + min(daysOverdue, 999,999)
//   due:       1,000,000 + (91 − days until due)    (1 to 90 days until due)
//   unknown:   1
//   satisfied, na: 0
#include <cstdint>
#include <vector>

#include "tavrin/measures/gap_row.h"

namespace tavrin::measures {

inline constexpr int dueWindowDays = 90;

int rowPriority(ScreeningStatus status, int daysOverdue, int daysUntilDue);

// Every patient's rows, in priority order.
std::vector<GapRow> worklistRows(const record::RecordPanel& panel, const ValueSetIndex& valueSets,
                                 std::int32_t asOfDay);
// One patient's rows in measure order.
std::vector<GapRow> patientRows(const record::RecordPanel& panel, std::uint32_t patientIndex,
                                const ValueSetIndex& valueSets, std::int32_t asOfDay);
GapRow gapRow(const record::RecordPanel& panel, std::uint32_t patientIndex, MeasureId measure,
              const ValueSetIndex& valueSets, std::int32_t asOfDay);

}  // namespace tavrin::measures
