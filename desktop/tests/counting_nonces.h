#pragma once
// Nonces counting up from a given value, so that a page's policy is predictable.
#include <cstdint>

#include "protocol/page_policy.h"

namespace tavrin::desktop::testing {

inline NonceSource countingFrom(std::uint64_t first) {
  return [next = first]() mutable { return next++; };
}

}  // namespace tavrin::desktop::testing
