#pragma once
#include <string_view>

namespace tavrin {

// Removes, at both ends of UTF-8 text, the white space and line terminators
// that the script's String.prototype.trim removes.
std::string_view trimScriptWhiteSpace(std::string_view text);

}  // namespace tavrin
