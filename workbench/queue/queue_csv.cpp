/*
 * Converts the shown rows, in the order given, to worklist rows with their risk context composed,
 * and leaves the CSV format to writeWorklistCsv.
 */
#include "tavrin/queue/queue_csv.h"

#include <vector>

#include "tavrin/queue/worklist_rows.h"
#include "tavrin/worklist/worklist_csv.h"

namespace tavrin {

void writeQueueCsv(std::span<const QueueRow* const> rows, std::string& out) {
  std::vector<WorklistRow> worklist;
  worklist.reserve(rows.size());
  for (const QueueRow* row : rows) worklist.push_back(worklistRow(*row, RiskContext::composed));
  writeWorklistCsv(worklist, out);
}

}  // namespace tavrin
