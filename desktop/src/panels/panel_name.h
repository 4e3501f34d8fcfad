#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/registry/limits.h"

namespace tavrin::desktop {

inline constexpr std::size_t panelNameLimit = limits::panelNameCodePoints;

// Why `name` cannot name a panel, or nothing when it can: UTF-8 text of 1 to
// 200 code points without control characters (C0, DEL, C1; tab and line
// feed too, since the name is shown on one line).
std::optional<std::string> panelNameProblem(std::string_view name);

}  // namespace tavrin::desktop
