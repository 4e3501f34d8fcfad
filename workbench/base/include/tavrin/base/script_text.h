#pragma once
#include <string_view>

namespace tavrin {

// Removes, at both ends of UTF-8 text, the white space and line terminators
// that the script's String.prototype.trim removes.
std::string_view trimScriptWhiteSpace(std::string_view text);

// The script's reading of a text as a number: trimmed; empty is 0; 0x/0o/0b
// integers; a signed decimal numeral or Infinity; NaN for anything else.
double stringToNumber(std::string_view text);

}  // namespace tavrin
