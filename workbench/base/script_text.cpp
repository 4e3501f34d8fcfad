#include "tavrin/base/script_text.h"

#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>

namespace tavrin {
namespace {

// Length of the white space or line terminator that starts at `at`, or 0.
// Only whole, well-formed sequences count: a lead byte followed by anything
// but the exact continuation bytes of a white-space code point is not white space.
std::size_t whiteSpaceAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
  const std::size_t left = s.size() - at;
  const unsigned c = byte(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (left >= 2 && c == 0xC2 && byte(1) == 0xA0) return 2;  // U+00A0
  if (left < 3) return 0;
  const unsigned c1 = byte(1), c2 = byte(2);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
  if (c == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
    return 3;                                           // U+2000–U+200A, U+2028, U+2029, U+202F
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  if (c == 0xEF && c1 == 0xBB && c2 == 0xBF) return 3;  // U+FEFF
  return 0;
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

bool isDigitIn(char c, int radix) {
  if (radix == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return c >= '0' && c < static_cast<char>('0' + radix);
}

// Reads an unsigned integer in base 16, 8 or 2. The digits are turned into
// hexadecimal and read by strtod, so values beyond 2^53 round once, correctly.
double radixInteger(std::string_view digits, int radix) {
  if (digits.empty()) return notANumber;
  for (char c : digits)
    if (!isDigitIn(c, radix)) return notANumber;
  std::string hex = "0x";
  if (radix == 16) {
    hex.append(digits);
  } else {
    const int bitsPerDigit = radix == 8 ? 3 : 1;
    std::string bits;
    for (char c : digits)
      for (int b = bitsPerDigit - 1; b >= 0; --b) bits += static_cast<char>('0' + (((c - '0') >> b) & 1));
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    for (std::size_t i = 0; i < bits.size(); i += 4) {
      const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
      hex += "0123456789abcdef"[nibble];
    }
  }
  return std::strtod(hex.c_str(), nullptr);
}

// Optional sign, digits with an optional fraction (either side may be empty,
// not both), optional exponent; nothing else.
bool isDecimalLiteral(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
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
    for (std::size_t len : {1u, 2u, 3u})
      if (end - begin >= len && whiteSpaceAt(text.substr(0, end), end - len) == len) found = len;
    if (found == 0) break;
    end -= found;
  }
  return text.substr(begin, end - begin);
}

double stringToNumber(std::string_view text) {
  const std::string_view s = trimScriptWhiteSpace(text);
  if (s.empty()) return 0;
  if (s.size() > 2 && s[0] == '0') {
    const char prefix = static_cast<char>(s[1] | 0x20);
    if (prefix == 'x') return radixInteger(s.substr(2), 16);
    if (prefix == 'o') return radixInteger(s.substr(2), 8);
    if (prefix == 'b') return radixInteger(s.substr(2), 2);
  }
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (s == "Infinity" || s == "+Infinity") return infinity;
  if (s == "-Infinity") return -infinity;
  if (!isDecimalLiteral(s)) return notANumber;
  return std::strtod(std::string(s).c_str(), nullptr);
}

}  // namespace tavrin
