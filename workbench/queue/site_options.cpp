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

}  // namespace tavrin
