#pragma once
// The CSV of an imported panel's shown rows, as the window's export and the
// command line write it: the work queue's ten columns (writeWorklistCsv), the age
// as of the worklist's day (empty without a birth date), inert fields, CRLF.
#include <cstdint>
#include <span>
#include <string>

#include "tavrin/measures/gap_row.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::imported {

std::string queueCsv(const record::RecordPanel& panel, std::span<const measures::GapRow* const> rows,
                     std::int32_t asOf);

}  // namespace tavrin::imported
