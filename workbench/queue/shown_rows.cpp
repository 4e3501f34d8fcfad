/*
 * Selects and orders panel rows for a search text, a status choice and a site. "actionable" and
 * the step choices go through actionableView, and a step choice then drops rows whose handling
 * does not fit. Other values are filtered as a status and ordered by score.
 */
#include "tavrin/queue/shown_rows.h"

#include <algorithm>

#include "tavrin/queue/worklist_rows.h"

namespace tavrin {

RowList shownRows(const Panel& panel, std::string_view q, std::string_view status, std::string_view site,
                  const OutreachSteps& steps) {
  QueueFilter filter;
  filter.q = std::string(q);
  filter.site = std::string(site);
  filter.dept = "all";
  filter.riskTier = "all";
  if (status == "actionable" || isStepChoice(status)) {
    // The choice is applied outside the filter here, so the filter itself must let each status
    // through.
    filter.status = "all";
    RowList rows = actionableView(panel.allRows, filter, std::span<const QueueRow* const>(panel.actionableRows));
    if (status != "actionable")
      std::erase_if(rows,
                    [&](const QueueRow* row) { return !inStepChoice(status, rowHandling(*row, steps).handling); });
    return rows;
  }
  filter.status = std::string(status);
  // Score alone: rows of equal score keep panel order, which is already patient order.
  return orderByScore(filterRows(panel.allRows, filter));
}

RowList shownRows(const Panel& panel, std::string_view q, std::string_view status, std::string_view site) {
  return shownRows(panel, q, status, site, OutreachSteps{});
}

}  // namespace tavrin
