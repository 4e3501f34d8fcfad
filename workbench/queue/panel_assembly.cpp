/*
 * Synthesizes a seed's rows patient by patient, then derives the priority list and status counts
 * from the finished rows.
 */
#include "tavrin/queue/panel.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/rows/row_synthesis.h"

namespace tavrin {

// Uses capacities, not sizes, so reserved but unused space counts too.
std::size_t Panel::bytesHeld() const {
  return sizeof(Panel) + arena.bytesReserved() + allRows.capacity() * sizeof(QueueRow) +
         actionableRows.capacity() * sizeof(const QueueRow*);
}

PanelPtr synthesizePanel(std::uint32_t seed) {
  auto panel = std::make_shared<Panel>();
  panel->seed = seed;
  panel->allRows.reserve(4999);
  for (int index = 0; index < panelSize; ++index) patientRows(index, seed, panel->arena, panel->allRows);

  // Pointers are taken only once allRows is complete; adding rows afterwards could move them and
  // leave actionableRows dangling.
  RowList actionable;
  actionable.reserve(panel->allRows.size());
  for (const QueueRow& row : panel->allRows)
    if (isActionable(row.status)) actionable.push_back(&row);
  // Collected in patient order, so a stable sort by score gives the full priority order.
  panel->actionableRows = orderByScore(actionable);
  panel->stats = countByStatus(panel->allRows);
  return panel;
}

}  // namespace tavrin
