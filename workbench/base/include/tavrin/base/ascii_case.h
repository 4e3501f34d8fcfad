#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace tavrin {

// Case folding of ASCII letters only: every other byte, UTF-8 included, stays
// as it is. The engine's names, codes and chart texts are compared this way.
constexpr char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toLowerAscii(c);
  return out;
}

constexpr bool equalIgnoringAsciiCase(char a, char b) { return toLowerAscii(a) == toLowerAscii(b); }

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return equalIgnoringAsciiCase(x, y); });
}

// True when `needle` occurs in `text` with ASCII letters compared without case;
// an empty needle occurs everywhere.
constexpr bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle) {
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return equalIgnoringAsciiCase(a, b); }) != text.end() ||
         needle.empty();
}

// Lexicographic order with ASCII letters compared without case.
constexpr bool lessIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return toLowerAscii(x) < toLowerAscii(y); });
}

}  // namespace tavrin
