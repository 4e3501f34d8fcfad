#pragma once
#include <cstddef>
#include <string_view>

namespace tavrin {

// The length of the UTF-8 character that starts at `at`, or 0 when the bytes
// there are not one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t utf8Length(std::string_view text, std::size_t at);

}  // namespace tavrin
