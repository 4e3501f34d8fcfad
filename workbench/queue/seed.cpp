#include "tavrin/queue/seed.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "tavrin/queue/script_text.h"

namespace tavrin {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

bool isDigitIn(char c, int radix) {
  if (radix == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return c >= '0' && c < static_cast<char>('0' + radix);
}

double radixInteger(std::string_view digits, int radix) {
  if (digits.empty()) return notANumber;
  double value = 0;
  for (char c : digits) {
    if (!isDigitIn(c, radix)) return notANumber;
    const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * radix + d;  // exact for every seed-sized value; only the clamp follows
  }
  return value;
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

std::uint32_t sanitizeSeed(std::optional<std::string_view> text) {
  if (!text || text->empty()) return 0;
  const double value = stringToNumber(*text);
  if (!std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  if (whole <= 0) return 0;
  if (whole >= maxSeed) return maxSeed;
  return static_cast<std::uint32_t>(whole);
}

}  // namespace tavrin
