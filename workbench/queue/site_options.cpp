/*
 * Lists the distinct site codes of a panel in byte order, and tallies rows and actionable rows per
 * code in that same order.
 */
#include "tavrin/queue/site_options.h"

#include <algorithm>

namespace tavrin {

std::vector<std::string_view> siteOptions(const Panel& panel) {
  // Registry codes are few: collect the ones present, then order them.
  std::vector<std::string_view> codes;
  for (const QueueRow& row : panel.allRows)
    if (std::find(codes.begin(), codes.end(), row.siteCode()) == codes.end()) codes.push_back(row.siteCode());
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::vector<SiteCount> siteCounts(const Panel& panel) {
  std::vector<SiteCount> counts;
  for (std::string_view code : siteOptions(panel)) counts.push_back({code, {}, 0, 0});
  for (const QueueRow& row : panel.allRows) {
    // counts holds each code found in these same rows, sorted, so the binary search lands on an
    // exact match and at can be dereferenced without a check.
    const auto at = std::lower_bound(counts.begin(), counts.end(), row.siteCode(),
                                     [](const SiteCount& c, std::string_view code) { return c.code < code; });
    at->label = row.siteLabel();
    ++at->rows;
    if (isActionable(row.status)) ++at->actionable;
  }
  return counts;
}

}  // namespace tavrin
