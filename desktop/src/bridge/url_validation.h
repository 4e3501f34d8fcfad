#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::desktop {

// Addresses the open command accepts: mailto, tel, http and https followed by
// word characters (Unicode word class) and at least one more character.
inline constexpr std::string_view openValidationPattern = "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+";

bool matchesOpenPattern(std::string_view address);

// "Scoped command argument at position 0 was found, but failed regex validation {pattern}"
std::string openValidationFailure();

inline constexpr std::string_view openControlCharacterFailure =
    "Scoped command argument at position 0 holds a control character";

// Why the open command refuses `address`, or nothing when these exact bytes
// may go to the default handler: an address holding a control character
// (U+0000–U+001F, U+007F–U+009F, NUL included) is refused before the pattern
// is tried, since the handler would read such a text otherwise than the
// pattern did (a C string ends at the NUL); then it must match the pattern.
std::optional<std::string> openAddressProblem(std::string_view address);

}  // namespace tavrin::desktop
