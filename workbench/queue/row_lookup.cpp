#include "tavrin/queue/row_lookup.h"

namespace tavrin {

// A scan of the panel's few thousand rows: ids are asked for one at a time,
// when a reader opens a row, so no index is kept for them.
const QueueRow* findRow(const Panel& panel, std::string_view id) {
  for (const QueueRow& row : panel.allRows)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace tavrin
