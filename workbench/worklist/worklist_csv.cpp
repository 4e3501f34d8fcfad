/*
 * Turns worklist rows into CSV text appended to the caller's string: a header record first, even
 * with no rows, then one CRLF-terminated record per row.
 */
#include "tavrin/worklist/worklist_csv.h"

#include "tavrin/worklist/csv_field.h"

namespace tavrin {
namespace {

void appendRecord(std::string& out, std::span<const std::string_view, worklistCsvColumns.size()> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    appendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

}  // namespace

void writeWorklistCsv(std::span<const WorklistRow> rows, std::string& out) {
  appendRecord(out, worklistCsvColumns);
  for (const WorklistRow& row : rows) {
    // These named strings own the text that the views in fields point at, so they must outlive the
    // append. A missing age becomes empty text, not 0.
    const std::string age = row.age ? std::to_string(*row.age) : "";
    const std::string priority = std::to_string(row.priorityScore);
    // Order must match worklistCsvColumns; too few initialisers would still compile, leaving
    // trailing fields empty.
    const std::array<std::string_view, worklistCsvColumns.size()> fields{
        row.id,        row.patientName,        row.mrn,         age,     row.sex, row.siteCode,
        row.siteLabel, statusText(row.status), row.riskContext, priority};
    appendRecord(out, fields);
  }
}

}  // namespace tavrin
