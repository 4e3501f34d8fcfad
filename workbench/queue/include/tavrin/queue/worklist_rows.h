#pragma once
// A seed's rows as the work queue of any panel takes them.
#include <chrono>
#include <span>
#include <string>

#include "tavrin/queue/panel.h"
#include "tavrin/rows/queue_row.h"
#include "tavrin/worklist/mailing_csv.h"
#include "tavrin/worklist/step_choices.h"
#include "tavrin/worklist/worklist_row.h"

namespace tavrin {

// The row with the patient's family and given names left empty: only the
// mailing file reads them, and it synthesises each patient once. The risk
// context is composed (and kept by the row) only when asked for: the mailing
// file has no such column.
enum class RiskContext : bool { leftOut, composed };
WorklistRow worklistRow(const QueueRow& row, RiskContext riskContext);

// What the row's current step does to its gap (see rowHandling).
inline GapHandling rowHandling(const QueueRow& row, const OutreachSteps& steps) {
  return rowHandling(row.id, row.status, steps);
}

// How many of the panel's rows "actionable" and each step choice hold, in that order.
ChoiceCounts choiceCounts(const Panel& panel, const OutreachSteps& steps);

// The mailing file of a seed's shown rows, each row's latest step looked up by its id.
void writeMailingCsv(std::span<const QueueRow* const> rows, std::chrono::year_month_day asOf,
                     const LatestOutreachLookup& latestOutreach, std::string& out);

}  // namespace tavrin
