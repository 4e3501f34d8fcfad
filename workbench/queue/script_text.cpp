/*
 * Trims from both ends of UTF-8 text the characters that JavaScript's trim removes, returning a
 * view into the caller's text.
 */
#include "tavrin/queue/script_text.h"

#include <initializer_list>

namespace tavrin {
namespace {

// Length of the white space or line terminator that starts at `at`, or 0.
std::size_t whiteSpaceAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
  const std::size_t left = s.size() - at;
  const unsigned c = byte(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (left >= 2 && c == 0xC2 && byte(1) == 0xA0) return 2;  // U+00A0
  // The remaining matches all need three bytes, so a sequence cut short by the end is not white
  // space.
  if (left < 3) return 0;
  const unsigned c1 = byte(1), c2 = byte(2);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
  if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
    return 3;  // U+2000–U+200A, U+2028, U+2029, U+202F
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  if (c == 0xEF && c1 == 0xBB && c2 == 0xBF) return 3;  // U+FEFF
  return 0;
}

}  // namespace

std::string_view trimScriptWhiteSpace(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    const std::size_t n = whiteSpaceAt(text.substr(0, end), begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    std::size_t found = 0;
    // Going backwards, the start of the last character is unknown, so each length is tried and
    // must match exactly up to end. For the bytes C2 A0, length 1 sees A0 and fails, and length 2
    // matches.
    for (std::size_t len : {1u, 2u, 3u})
      if (end - begin >= len && whiteSpaceAt(text.substr(0, end), end - len) == len) found = len;
    if (found == 0) break;
    end -= found;
  }
  return text.substr(begin, end - begin);
}

}  // namespace tavrin
