#include "tavrin/queue/shown_rows.h"

namespace tavrin {

RowList shownRows(const Panel& panel, std::string_view q, std::string_view status, std::string_view site) {
  QueueFilter filter;
  filter.q = std::string(q);
  filter.site = std::string(site);
  filter.dept = "all";
  filter.riskTier = "all";
  if (status == "actionable") {
    filter.status = "all";
    return actionableView(panel.allRows, filter, std::span<const QueueRow* const>(panel.actionableRows));
  }
  filter.status = std::string(status);
  // Score alone: rows of equal score keep panel order, which is already patient order.
  return orderByScore(filterRows(panel.allRows, filter));
}

}  // namespace tavrin
