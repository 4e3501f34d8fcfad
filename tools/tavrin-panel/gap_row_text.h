#pragma once
// The words and codes of an imported panel's rows as the command-line tool
// writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/measures/gap_row.h"
#include "tavrin/record/patient_record.h"

namespace tavrin {

// The workbench's site code of a measure: BREAST, CRC, CERVICAL or LUNG.
std::string_view measureSiteCode(measures::MeasureId id);
std::string_view measureSiteLabel(measures::MeasureId id);

// "<patient id>-<site code>", the id that `row` takes.
std::string gapRowId(const record::PatientRecord& patient, measures::MeasureId id);

// "Family, Given" as the roster and the queue show a name.
std::string displayName(const record::PatientRecord& patient);

// True when the search text is empty or found, without ASCII case, in the
// name written either way round, the MRN or the patient id.
bool patientMatches(const record::PatientRecord& patient, std::string_view search);

// Whole years from the birth date to `day`; nullopt when the birth date is
// missing or too imprecise to tell.
std::optional<int> ageAt(const record::FhirDate& birthDate, std::int32_t day);

}  // namespace tavrin
