/*
 * Writes the chosen gap rows as worklist CSV text, turning each into a worklist row for the day
 * asOf, in the order given; the row pointers must not be null.
 */
#include "tavrin/imported/queue_csv.h"

#include <vector>

#include "tavrin/imported/worklist_rows.h"
#include "tavrin/worklist/worklist_csv.h"

namespace tavrin::imported {

std::string queueCsv(const record::RecordPanel& panel, std::span<const measures::GapRow* const> rows,
                     std::int32_t asOf) {
  std::vector<WorklistRow> worklist;
  worklist.reserve(rows.size());
  for (const measures::GapRow* row : rows) worklist.push_back(worklistRow(panel, *row, asOf));
  std::string out;
  writeWorklistCsv(worklist, out);
  return out;
}

}  // namespace tavrin::imported
