#pragma once
// One patient × measure row of an imported panel's worklist, as of a date.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrin/measures/measure_result.h"
#include "tavrin/measures/value_sets.h"
#include "tavrin/record/patient_record.h"
#include "tavrin/registry/screening_status.h"

namespace tavrin::measures {

struct GapRow {
  std::uint32_t patientIndex = 0;  // into RecordPanel::patients
  MeasureId measure = MeasureId::breast;
  ScreeningStatus status = ScreeningStatus::na;  // satisfied, due, overdue, unknown or na
  int age = 0;                                   // whole years at the as-of date
  const record::Fact* lastTest = nullptr;        // the latest qualifying test on or before the as-of date
  std::optional<std::int32_t> lastEvidenceOn;    // its day (the latest day the test can mean)
  std::optional<std::int32_t> dueBy;             // the first day the last test no longer counts
  int daysOverdue = 0;                           // > 0 only when overdue
  int priority = 0;                              // larger first; see worklist.h
  std::string reason;                            // why due, overdue, unknown or na, from the record
  std::string evidence;                          // the last test with its source, e.g.
                         // "Mammogram 2023-03-02 (Observation, LOINC 24606-6, file export.ndjson line 1234)"
  MeasureResult result;     // the measure for the period containing the as-of date
  std::string measureNote;  // where the row reads the record otherwise than the measure, and how
};

}  // namespace tavrin::measures
