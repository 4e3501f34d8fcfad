#pragma once
// The words and codes of an imported panel's rows: site codes and labels, row
// ids, names and the search that finds a patient.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/measures/measure_result.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::imported {

// The workbench's site code of a measure: BREAST, CRC, CERVICAL or LUNG.
std::string_view measureSiteCode(measures::MeasureId id);
std::string_view measureSiteLabel(measures::MeasureId id);
// The measure of a site code; nothing for any other text.
std::optional<measures::MeasureId> measureOfSiteCode(std::string_view code);

// "<patient id>-<site code>", the id of a patient's row of a measure.
std::string gapRowId(const record::PatientRecord& patient, measures::MeasureId id);

// "Family, Given" as the roster and the queue show a name.
std::string displayName(const record::PatientRecord& patient);

// True when the search text is empty or found, without ASCII case, in the
// name written either way round, the MRN or the patient id.
bool patientMatches(const record::PatientRecord& patient, std::string_view search);

// Whole years from the birth date to `day`; nullopt when the birth date is
// missing or too imprecise to tell.
std::optional<int> ageAt(const record::FhirDate& birthDate, std::int32_t day);

}  // namespace tavrin::imported
