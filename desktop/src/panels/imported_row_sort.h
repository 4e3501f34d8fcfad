#pragma once
// Sorting an imported panel's shown rows by a column, as the work queue sorts
// a seed's: the same key names, stable, rows without a value last either way.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_error.h"
#include "panels/library_panel.h"
#include "tavrin/measures/gap_row.h"
#include "tavrin/queue/row_sort.h"
#include "tavrin/worklist/outreach_steps.h"

namespace tavrin::desktop {

// The sort a text names ("", KEY or -KEY, KEY one of the queue's sort keys);
// otherwise the complaint.
std::optional<RowSort> importedRowSort(std::string_view text, BridgeError& error);

// Sorts rows of the panel given in queue order: texts as sortTextLess orders
// them (names by the panel's nameRank), days and numbers by value, statuses
// overdue, due, unknown, ordered, satisfied, na, and the latest outreach
// steps of `steps` as the seed queue sorts them.
void sortImportedRows(std::vector<const measures::GapRow*>& rows, RowSort sort, const LoadedPanel& panel,
                      const OutreachSteps& steps);

}  // namespace tavrin::desktop
