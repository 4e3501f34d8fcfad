#pragma once
// Helpers shared by the row and narrative tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tavrin/patients/random_stream.h"
#include "tavrin/registry/site_registry.h"
#include "tavrin/rows/queue_row.h"

namespace tavrin::testing {

inline std::string dateOf(const DateText& d) { return d.isNull() ? "null" : std::string(*d.text()); }

inline const ScreeningSite& siteFor(std::string_view code) {
  const int index = siteIndexOf(code);
  EXPECT_GE(index, 0) << code;
  return siteRegistry.at(static_cast<std::size_t>(index < 0 ? 0 : index));
}

// The first stream state whose draws satisfy `accept` (which may draw as often as it likes).
inline RandomStream streamWhere(const std::function<bool(RandomStream&)>& accept) {
  for (std::uint32_t s = 0;; ++s) {
    RandomStream probe(s);
    if (accept(probe)) return RandomStream(s);
  }
}

// The state a stream has after `draws` more draws.
inline std::uint32_t stateAfter(RandomStream r, int draws) {
  for (int i = 0; i < draws; ++i) r.nextBits();
  return r.state();
}

}  // namespace tavrin::testing
