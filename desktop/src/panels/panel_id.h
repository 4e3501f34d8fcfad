#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::desktop {

// A panel's id, which also names its files: 16 lowercase hexadecimal digits.
inline constexpr std::size_t panelIdLength = 16;

// Whether `text` is a panel id, checked before any path is made from it.
bool isPanelId(std::string_view text);

// A new id from the system's random source; nothing when it cannot be read.
std::optional<std::string> drawPanelId();

}  // namespace tavrin::desktop
