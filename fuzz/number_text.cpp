// The risk texts' number reading and writing, each against a reading of its
// own: formatFixed against the exact decimal expansion of the double (done
// here with a big binary fraction), formatNumber read back by toNumber,
// roundHalfUp against a comparison with the exact midpoint, and the trim of
// the number reading against a strict UTF-8 decoding of the white space.
//
// Input: 8 bytes of a double, 1 byte of decimals, the rest a text to read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/base/script_text.h"
#include "tavrin/risk/number_text.h"

using namespace tavrin;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string decimalOf(unsigned __int128 n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return digits;
}

// Adds one to the last digit of a decimal text, carrying over "." and into a new leading digit.
void increment(std::string& text) {
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return;
    }
    text[i] = '0';
  }
  text.insert(text.begin(), '1');
}

// x (finite, 0 ≤ x < 1e21) with `digits` decimals, rounded on its exact
// value with halves up. x = m·2^e exactly; the fraction below 1 is kept as
// a big integer over 2^k and multiplied by ten once per decimal.
std::string exactFixed(double x, int digits) {
  int exponent = 0;
  const double mantissa = std::frexp(x, &exponent);
  const auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  const int e = exponent - 53;
  unsigned __int128 whole = 0;
  std::vector<std::uint32_t> fraction;  // little-endian 32-bit limbs, value < 2^k
  int k = 0;
  if (e >= 0) {
    whole = static_cast<unsigned __int128>(m) << e;
  } else {
    k = -e;
    whole = k >= 64 ? 0 : (m >> k);
    const std::uint64_t below = k >= 64 ? m : (m & ((std::uint64_t{1} << k) - 1));
    fraction.assign(static_cast<std::size_t>(k / 32 + 2), 0);
    fraction[0] = static_cast<std::uint32_t>(below);
    fraction[1] = static_cast<std::uint32_t>(below >> 32);
  }
  // Multiplies the fraction by ten and returns the digit that crosses 2^k.
  const auto nextDigit = [&]() -> int {
    if (fraction.empty()) return 0;
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : fraction) {
      const std::uint64_t v = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    const std::size_t top = static_cast<std::size_t>(k / 32);
    const int shift = k % 32;
    std::uint64_t high = fraction[top] >> shift;
    if (top + 1 < fraction.size()) high |= std::uint64_t{fraction[top + 1]} << (32 - shift);
    fraction[top] &= shift == 0 ? 0u : ((1u << shift) - 1);
    for (std::size_t i = top + 1; i < fraction.size(); ++i) fraction[i] = 0;
    return static_cast<int>(high);
  };
  std::string text = decimalOf(whole);
  if (digits > 0) text += '.';
  for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + nextDigit());
  const int cut = nextDigit();  // the first decimal dropped; halves and above go up
  if (cut >= 5) increment(text);
  return text;
}

// The white space of the script's trim, decoded strictly: the code point at
// `at` and its length, or length 0 for a malformed sequence or other text.
std::size_t whiteSpaceLength(std::string_view s, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  std::size_t n = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  unsigned cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char t = static_cast<unsigned char>(s[at + i]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;
  const bool space = cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
                     cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
  return space ? n : 0;
}

// The trim, by walking whole code points from the front and, for the end,
// remembering where the last run of white space started.
std::string_view expectedTrim(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t n = whiteSpaceLength(s, at);
    if (n == 0) break;
    at += n;
  }
  std::size_t end = s.size(), i = at;
  bool inSpace = false;
  while (i < s.size()) {
    const std::size_t n = whiteSpaceLength(s, i);
    if (n > 0) {
      if (!inSpace) end = i;
      inSpace = true;
      i += n;
    } else {
      inSpace = false;
      end = s.size();
      ++i;  // a byte at a time: the bytes after a malformed one are looked at again
    }
  }
  if (!inSpace) end = s.size();
  return s.substr(at, end - at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  double x = 0;
  std::memcpy(&x, data, sizeof x);
  const int digits = data[8] % 101;
  const std::string_view text(reinterpret_cast<const char*>(data) + 9, size - 9);

  if (std::isfinite(x) && std::fabs(x) < 1e21) {
    const std::string expected = (x < 0 ? "-" : "") + exactFixed(std::fabs(x), digits);
    check(formatFixed(x, digits) == expected);
  }

  const std::string written = formatNumber(x);
  if (std::isfinite(x)) check(toNumber(InputValue::of(written), NAN) == x);
  else check(std::isnan(toNumber(InputValue::of(written), NAN)));

  if (std::isfinite(x) && std::fabs(x) < 0x1p52) {
    const double below = std::floor(x);
    const double expected = 2 * x >= 2 * below + 1 ? below + 1 : below;
    check(roundHalfUp(x) == expected);
  }

  check(trimScriptWhiteSpace(text) == expectedTrim(text));
  const double read = toNumber(InputValue::of(text), -1);
  check(std::isfinite(read));
  return 0;
}
