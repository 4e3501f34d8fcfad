#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tavrin/base/text_arena.h"
#include "tavrin/queue/status_counts.h"
#include "tavrin/rows/queue_row.h"

namespace tavrin {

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

// Builds a seed's panel without consulting any cache.
PanelPtr synthesizePanel(std::uint32_t seed);

}  // namespace tavrin
