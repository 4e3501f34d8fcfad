#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::desktop {

// A key drawn for each run from the system's secure random source: 32
// lowercase hex digits. The bridge script tags its messages with it, so a
// message without it is not the bridge's. Nothing when the source fails.
std::optional<std::string> drawBridgeKey();

// Compares two keys in time that does not depend on where they differ.
bool sameKey(std::string_view a, std::string_view b);

}  // namespace tavrin::desktop
