#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/rows/queue_row.h"

namespace tavrin {

// One value of a row's full record, flattened for a detail view: the group it
// belongs to, its place when the group is a list, the field's name as the row
// record names it, and its text (numbers as decimal text, flags as "true" or
// "false").
struct RowDetail {
  std::string_view group;
  int item = -1;  // position in a list group; -1 for a group that is not a list
  std::string_view field;
  std::optional<std::string> value;  // nothing for null
};

// Every value of the row in a fixed order: the groups patient, site, status,
// risk; whyDue and criteriaMet for an actionable row; evidence; the
// naRegistryReason of an "na" row; drilldown, drilldownInputs and
// drilldownWarnings for a row with a calculator drill-down.
std::vector<RowDetail> rowDetails(const QueueRow& row);

}  // namespace tavrin
