/*
 * Pairs ten column names from worklistCsvColumns with functions that read the matching value from
 * a queue row. Each field carries either a text reader or an integer reader and leaves the other
 * pointer null, so code that walks the table must look at the kind before calling one.
 */
#include "tavrin/queue/shown_row_fields.h"

#include "tavrin/patients/patient.h"
#include "tavrin/worklist/worklist_csv.h"

namespace tavrin {
namespace {

using Kind = ShownRowField::Kind;

// The reader returns a view and not a copy, so the text lasts only as long as the storage it
// points into.
constexpr ShownRowField text(std::string_view name, std::string_view (*read)(const QueueRow&)) {
  return {name, Kind::text, read, nullptr};
}
constexpr ShownRowField integer(std::string_view name, int (*read)(const QueueRow&)) {
  return {name, Kind::integer, nullptr, read};
}

}  // namespace

// The work queue's columns, in the CSV's order and with its names.
const std::array<ShownRowField, 10> shownRowFields{{
    text(worklistCsvColumns[0], [](const QueueRow& r) { return r.id; }),
    text(worklistCsvColumns[1], [](const QueueRow& r) { return r.patientName(); }),
    text(worklistCsvColumns[2], [](const QueueRow& r) { return r.mrn(); }),
    integer(worklistCsvColumns[3], [](const QueueRow& r) { return int{r.age}; }),
    text(worklistCsvColumns[4], [](const QueueRow& r) { return sexText(r.sex); }),
    text(worklistCsvColumns[5], [](const QueueRow& r) { return r.siteCode(); }),
    text(worklistCsvColumns[6], [](const QueueRow& r) { return r.siteLabel(); }),
    text(worklistCsvColumns[7], [](const QueueRow& r) { return statusText(r.status); }),
    text(worklistCsvColumns[8], [](const QueueRow& r) { return r.riskContext(); }),
    integer(worklistCsvColumns[9], [](const QueueRow& r) { return int{r.priorityScore}; }),
}};

}  // namespace tavrin
