/*
 * Builds the CSV text of outreach events by appending one csvRecord per event to a header record.
 */
#include "tavrin/outreach/outreach_csv.h"

#include "tavrin/queue/queue_csv.h"

namespace tavrin::outreach {

std::string outreachEventsCsv(std::span<const OutreachEvent> events) {
  std::string csv = csvRecord({"id", "recordedAt", "seed", "rowId", "kind", "date", "note", "recordedBy", "voidedAt",
                               "voidedBy", "voidReason"});
  for (const OutreachEvent& e : events) {
    const OutreachVoid none;
    // An unvoided event borrows an empty void, so its last three fields stay blank and all eleven
    // columns line up.
    const OutreachVoid& v = e.voided ? *e.voided : none;
    csv += csvRecord({std::to_string(e.id), e.recordedAt, e.panel.seed ? std::to_string(*e.panel.seed) : "", e.rowId,
                      e.kind, e.date.value_or(""), e.note, e.recordedBy, v.at, v.by, v.reason});
  }
  return csv;
}

}  // namespace tavrin::outreach
