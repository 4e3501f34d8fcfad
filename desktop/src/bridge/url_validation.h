#pragma once
#include <string>
#include <string_view>

namespace tavrin::desktop {

// Addresses the open command accepts: mailto, tel, http and https followed by
// word characters (Unicode word class) and at least one more character.
inline constexpr std::string_view openValidationPattern = "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+";

bool matchesOpenPattern(std::string_view address);

// "Scoped command argument at position 0 was found, but failed regex validation {pattern}"
std::string openValidationFailure();

}  // namespace tavrin::desktop
