#pragma once
// An imported panel's rows as the work queue of any panel takes them.
#include <cstdint>

#include "tavrin/measures/gap_row.h"
#include "tavrin/record/patient_record.h"
#include "tavrin/worklist/worklist_row.h"

namespace tavrin::imported {

// The row as of the worklist's day `asOf`: the patient's age on that day
// (nothing when the birth date cannot tell), the reason as its risk context.
WorklistRow worklistRow(const record::RecordPanel& panel, const measures::GapRow& row, std::int32_t asOf);

}  // namespace tavrin::imported
