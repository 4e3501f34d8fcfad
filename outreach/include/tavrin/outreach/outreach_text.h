#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/base/utf8.h"

namespace tavrin::outreach {

// The number of code points of valid UTF-8 text; nothing when it is not.
std::optional<std::size_t> codePoints(std::string_view text);

// Whether valid UTF-8 text holds a control character that a note may not
// (refusedOutreachControls): every C0 control but tab and line feed (carriage
// return and escape included), DEL, and the C1 controls U+0080 to U+009F.
bool holdsRefusedControl(std::string_view text);

// The text with every control character written as a visible escape (\t, \n,
// \r, \x1b, \x7f, \u0085), a backslash doubled, and bytes that are not UTF-8
// as \xff: a terminal shows it on one line and takes no command from it.
std::string withVisibleControls(std::string_view text);

}  // namespace tavrin::outreach
