/*
 * Keeps built panels in insertion order and searches them linearly, which a small fixed capacity
 * allows.
 */
#include "tavrin/queue/panel_cache.h"

namespace tavrin {

PanelPtr PanelCache::find(std::uint32_t seed) const {
  for (const auto& [s, panel] : entries_)
    if (s == seed) return panel;
  return nullptr;
}

PanelPtr PanelCache::buildPanel(std::uint32_t seed) {
  if (PanelPtr hit = find(seed)) return hit;
  PanelPtr panel = synthesizePanel(seed);
  // Added at the back before trimming: a 25th seed pushes out the oldest. Callers still holding an
  // evicted panel keep it alive.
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
