#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "tavrin/queue/panel.h"

namespace tavrin {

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
