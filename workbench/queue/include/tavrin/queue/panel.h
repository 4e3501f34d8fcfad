#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "tavrin/base/inline_list.h"
#include "tavrin/rows/queue_row.h"
#include "tavrin/base/text_arena.h"

namespace tavrin {

struct StatusCount {
  ScreeningStatus status;
  int count;
};

// Counts per status in order of first occurrence; a status with no row has no entry.
using StatusCounts = InlineList<StatusCount, allStatuses.size()>;

// Every row of one seed's 1000 patients. Immutable once built; rows point
// into the arena, so the panel is shared by pointer and never copied.
struct Panel {
  std::uint32_t seed = 0;
  TextArena arena;
  std::vector<QueueRow> allRows;
  std::vector<const QueueRow*> actionableRows;  // priority order, pointing into allRows
  StatusCounts stats;

  // Bytes this panel holds beyond the shared constant tables.
  std::size_t bytesHeld() const;
};

using PanelPtr = std::shared_ptr<const Panel>;

StatusCounts countByStatus(std::span<const QueueRow> rows);
StatusCounts countByStatus(std::span<const QueueRow* const> rows);

// Builds a seed's panel without consulting any cache.
PanelPtr synthesizePanel(std::uint32_t seed);

// The panels of the most recently built seeds, evicted first in, first out.
class PanelCache {
 public:
  static constexpr std::size_t capacity = 24;

  // The cached panel of the seed, or a new one that enters the cache. A hit
  // leaves the order alone: eviction goes by age of insertion only.
  PanelPtr buildPanel(std::uint32_t seed);

  PanelPtr find(std::uint32_t seed) const;
  std::vector<std::uint32_t> seeds() const;  // oldest first

 private:
  std::deque<std::pair<std::uint32_t, PanelPtr>> entries_;
};

// The process-wide cache that the workbench's single thread uses.
PanelCache& defaultPanelCache();
PanelPtr buildPanel(std::uint32_t seed = 0);

}  // namespace tavrin
