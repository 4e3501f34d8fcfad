#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/rows/queue_row.h"
#include "tavrin/worklist/csv_field.h"

namespace tavrin {

// The shown rows as the work queue's CSV (writeWorklistCsv).
void writeQueueCsv(std::span<const QueueRow* const> rows, std::string& out);

}  // namespace tavrin
