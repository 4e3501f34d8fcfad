#pragma once
#include <string>
#include <string_view>

namespace tavrin::desktop {

// Bytes as UTF-8 text; every maximal ill-formed part becomes one U+FFFD
// (the usual decoder behaviour: a bad byte after a valid lead is looked at
// again as the start of the next character).
std::string decodeUtf8(std::string_view bytes);

}  // namespace tavrin::desktop
