#include <algorithm>

#include "tavrin/queue/panel.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/rows/row_synthesis.h"
#include "row_ref.h"

namespace tavrin {
namespace {

template <typename Rows>
StatusCounts countRows(const Rows& rows) {
  std::array<int, allStatuses.size()> slot;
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

std::size_t Panel::bytesHeld() const {
  return sizeof(Panel) + arena.bytesReserved() + allRows.capacity() * sizeof(QueueRow) +
         actionableRows.capacity() * sizeof(const QueueRow*);
}

PanelPtr synthesizePanel(std::uint32_t seed) {
  auto panel = std::make_shared<Panel>();
  panel->seed = seed;
  panel->allRows.reserve(4999);
  for (int index = 0; index < panelSize; ++index) patientRows(index, seed, panel->arena, panel->allRows);

  RowList actionable;
  actionable.reserve(panel->allRows.size());
  for (const QueueRow& row : panel->allRows)
    if (isActionable(row.status)) actionable.push_back(&row);
  // Collected in patient order, so a stable sort by score gives the full priority order.
  panel->actionableRows = orderByScore(actionable);
  panel->stats = countByStatus(panel->allRows);
  return panel;
}

PanelPtr PanelCache::find(std::uint32_t seed) const {
  for (const auto& [s, panel] : entries_)
    if (s == seed) return panel;
  return nullptr;
}

PanelPtr PanelCache::buildPanel(std::uint32_t seed) {
  if (PanelPtr hit = find(seed)) return hit;
  PanelPtr panel = synthesizePanel(seed);
  entries_.emplace_back(seed, panel);
  while (entries_.size() > capacity) entries_.pop_front();
  return panel;
}

std::vector<std::uint32_t> PanelCache::seeds() const {
  std::vector<std::uint32_t> out;
  for (const auto& entry : entries_) out.push_back(entry.first);
  return out;
}

PanelCache& defaultPanelCache() {
  static PanelCache cache;
  return cache;
}

PanelPtr buildPanel(std::uint32_t seed) { return defaultPanelCache().buildPanel(seed); }

}  // namespace tavrin
