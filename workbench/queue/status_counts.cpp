/*
 * Counts rows per status in one pass, for rows held directly or by pointer, and lists only the
 * statuses present, in order of first appearance.
 */
#include "tavrin/queue/status_counts.h"

#include <array>

#include "row_ref.h"

namespace tavrin {
namespace {

template <typename Rows>
StatusCounts countRows(const Rows& rows) {
  std::array<int, allStatuses.size()> slot;
  // Maps a status to its index in counts, with -1 for not seen yet. Status values index this
  // array, so they must run from 0 to allStatuses.size() - 1.
  slot.fill(-1);
  std::array<StatusCount, allStatuses.size()> counts{};
  std::size_t used = 0;
  for (const auto& item : rows) {
    const QueueRow& row = rowRef(item);
    int& s = slot[static_cast<std::size_t>(row.status)];
    if (s < 0) {
      s = static_cast<int>(used++);
      counts[static_cast<std::size_t>(s)] = {row.status, 0};
    }
    ++counts[static_cast<std::size_t>(s)].count;
  }
  StatusCounts out;
  for (std::size_t i = 0; i < used; ++i) out.push_back(counts[i]);
  return out;
}

}  // namespace

StatusCounts countByStatus(std::span<const QueueRow> rows) { return countRows(rows); }
StatusCounts countByStatus(std::span<const QueueRow* const> rows) { return countRows(rows); }

}  // namespace tavrin
