#pragma once
#include <span>

#include "tavrin/base/inline_list.h"
#include "tavrin/rows/queue_row.h"

namespace tavrin {

struct StatusCount {
  ScreeningStatus status;
  int count;
};

// Counts per status in order of first occurrence; a status with no row has no entry.
using StatusCounts = InlineList<StatusCount, allStatuses.size()>;

StatusCounts countByStatus(std::span<const QueueRow> rows);
StatusCounts countByStatus(std::span<const QueueRow* const> rows);

}  // namespace tavrin
