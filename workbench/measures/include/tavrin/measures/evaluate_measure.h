#pragma once
// A measure's verdict on one patient for one measurement period. Breast, colorectal and cervical
// follow CMS125FHIRBreastCancerScreening, CMS130FHIRColorectalCancerScreening and
// CMS124FHIRCervicalCancerScreening 0.4.000; lung has no eCQM: its initial population and
// denominator are the patients USPSTF 2021 finds eligible at the period's end, its numerator a
// low-dose CT of the chest within the year that ends with the period.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tavrin/measures/measure_result.h"
#include "tavrin/measures/value_sets.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

MeasureResult evaluateMeasure(MeasureId id, const record::PatientRecord& patient, const ValueSetIndex& valueSets,
                              MeasurePeriod period);
// The same reading only the facts dated on or before `factsUpToDay` (a worklist's as-of date).
MeasureResult evaluateMeasure(MeasureId id, const record::PatientRecord& patient, const ValueSetIndex& valueSets,
                              MeasurePeriod period, std::int32_t factsUpToDay);

// The value sets the measures read that the index lacks (their canonical URLs).
std::vector<std::string_view> missingValueSets(const ValueSetIndex& valueSets);

}  // namespace tavrin::measures
