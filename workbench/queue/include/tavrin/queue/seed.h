#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin {

inline constexpr std::uint32_t maxSeed = 1'000'000'000;

// Reads the seed field's text the way the script's Number() would, then
// truncates toward zero and clamps to 0 … 1e9. Unreadable text gives 0.
std::uint32_t sanitizeSeed(std::optional<std::string_view> text);

}  // namespace tavrin
