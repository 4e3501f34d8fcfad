#pragma once
// Text from an export or a file name, made safe to print on a terminal.
#include <string>
#include <string_view>

namespace tavrin::importer {

// The text with every control character (U+0000–U+001F, U+007F–U+009F)
// written as \u00XX and every byte that is not UTF-8 as \xXX, so that what
// an export holds can neither move a terminal's cursor nor clear its screen.
std::string printableText(std::string_view text);

}  // namespace tavrin::importer
