#pragma once
#include <cstdint>

namespace tavrin {

// Today's calendar day on this machine's clock, for a default as-of date and period.
std::int32_t today();

}  // namespace tavrin
