#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "tavrin/worklist/worklist_row.h"

namespace tavrin {

// The work queue's CSV columns, in order.
inline constexpr std::array<std::string_view, 10> worklistCsvColumns{
    "id", "patientName", "mrn", "age", "sex", "siteCode", "siteLabel", "status", "riskContext", "priorityScore"};

// The rows as CSV: a header of the column names, then one record per row,
// every record ending in CRLF; an unknown age is an empty field.
void writeWorklistCsv(std::span<const WorklistRow> rows, std::string& out);

}  // namespace tavrin
