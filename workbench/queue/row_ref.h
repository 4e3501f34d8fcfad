#pragma once
#include "tavrin/rows/queue_row.h"

namespace tavrin {

// Lets one template walk a sequence of rows or of row pointers.
inline const QueueRow& rowRef(const QueueRow& row) { return row; }
inline const QueueRow& rowRef(const QueueRow* row) { return *row; }

}  // namespace tavrin
