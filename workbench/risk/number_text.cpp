#include "tavrin/risk/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "tavrin/base/script_text.h"

namespace tavrin {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double twoTo53 = 9007199254740992.0;

// Writes x with `decimals` fixed decimals through the C library, which rounds
// the exact binary value correctly (exact ties go to even).
std::string printFixed(double x, int decimals) {
  char buffer[160];  // x < 1e21: at most 22 integer digits, ".", 101 decimals
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Adds one unit in the last place of an unsigned decimal text ("0.62" → "0.63",
// "9.99" → "10.00").
void incrementDecimal(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    char& c = digits[i];
    if (c == '.') continue;
    if (c != '9') {
      ++c;
      return;
    }
    c = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Whether x × 10^decimals has a fraction of exactly one half. With x = m·2^e
// and m odd, x·10^f = (m·5^f)·2^(e+f) with m·5^f odd, so that happens exactly
// when e + f = -1.
bool isExactHalfAt(double x, int decimals) {
  if (x == 0) return false;
  int exponent = 0;
  const double fraction = std::frexp(x, &exponent);  // x = fraction · 2^exponent, fraction in [0.5, 1)
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  while ((mantissa & 1u) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  return exponent == -(decimals + 1);
}

// Shortest significant digits of a positive finite x that read back as x, and
// the decimal exponent n with x ≈ 0.d1d2…dk × 10^n.
struct ShortestDigits {
  char digits[20];
  int count = 0;
  int pointPosition = 0;
};

// Parses "d.ddde±xx" as printed by "%.*e" into digits and point position.
ShortestDigits splitExponential(const char* text) {
  ShortestDigits out;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') out.digits[out.count++] = *p;
  const int exponent = std::atoi(p + 1);
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  out.pointPosition = exponent + 1;
  return out;
}

// The neighbour of a "%.*e" text one unit away in its last digit, toward
// `up`; false when none exists with the same digit count.
bool stepLastDigit(char* text, bool up) {
  char* e = text;
  while (*e != 'e') ++e;
  for (char* p = e; p-- != text;) {
    if (*p == '.') continue;
    if (up ? *p != '9' : *p != '0') {
      *p = static_cast<char>(*p + (up ? 1 : -1));
      return text[0] != '0';
    }
    *p = up ? '0' : '9';
  }
  return false;
}

ShortestDigits shortestDigits(double x) {
  char buffer[40];
  int fractionExponent = 0;
  // Only at a power of two is the round-trip interval lopsided, so that the
  // nearest candidate may miss while its neighbour on the other side reads back.
  const bool powerOfTwo = std::frexp(x, &fractionExponent) == 0.5;
  for (int precision = 0; precision <= 16; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, x);
    const double back = std::strtod(buffer, nullptr);
    if (back == x) return splitExponential(buffer);
    if (powerOfTwo && stepLastDigit(buffer, back < x) && std::strtod(buffer, nullptr) == x)
      return splitExponential(buffer);
  }
  std::snprintf(buffer, sizeof buffer, "%.*e", 16, x);  // 17 digits always read back
  return splitExponential(buffer);
}

// Appends the text of the digits laid out like the script's number-to-text
// conversion: plain up to 21 integer digits or 6 leading zeros, else exponential.
void appendLayout(std::string& out, const ShortestDigits& s) {
  const int k = s.count;
  const int n = s.pointPosition;
  const char* d = s.digits;
  if (k <= n && n <= 21) {
    out.append(d, static_cast<std::size_t>(k));
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(d, static_cast<std::size_t>(n));
    out += '.';
    out.append(d + n, static_cast<std::size_t>(k - n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out.append(d, static_cast<std::size_t>(k));
  } else {
    out += d[0];
    if (k > 1) {
      out += '.';
      out.append(d + 1, static_cast<std::size_t>(k - 1));
    }
    out += 'e';
    out += n - 1 < 0 ? '-' : '+';
    char exponent[8];
    const auto end = std::to_chars(exponent, exponent + sizeof exponent, std::abs(n - 1)).ptr;
    out.append(exponent, end);
  }
}

}  // namespace

double toNumber(const InputValue& value, double fallback) {
  double number = notANumber;
  switch (value.kind) {
    case InputValue::Kind::absent: number = notANumber; break;
    case InputValue::Kind::null: number = 0; break;
    case InputValue::Kind::number: number = value.number; break;
    case InputValue::Kind::text: number = stringToNumber(value.text); break;
    case InputValue::Kind::boolean: number = value.flag ? 1 : 0; break;
  }
  return std::isfinite(number) ? number : fallback;
}

bool toFlag(const InputValue& value) {
  switch (value.kind) {
    case InputValue::Kind::boolean: return value.flag;
    case InputValue::Kind::number: return value.number == 1;
    case InputValue::Kind::text: return value.text == "true" || value.text == "1";
    default: return false;
  }
}

double logistic(double x) {
  if (x > 30) return 1;
  if (x < -30) return 0;
  const double e = std::exp(x);
  return e / (1 + e);
}

std::string formatPercent(double p, int digits) {
  const double percent = p * 100;
  return formatFixed(percent, digits) + "%";
}

std::string formatFixed(double x, int digits) {
  if (std::isnan(x)) return "NaN";
  std::string out;
  if (x < 0) {  // also when every digit comes out zero ("-0.00")
    out += '-';
    x = -x;
  }
  if (x == std::numeric_limits<double>::infinity()) return out + "Infinity";
  if (x >= 1e21) return out + formatNumber(x);
  if (x == 0) x = 0;  // drops the sign of negative zero
  const int f = digits < 0 ? 0 : (digits > 100 ? 100 : digits);
  if (!isExactHalfAt(x, f)) return out + printFixed(x, f);
  // Exactly halfway: one more decimal is exact and ends in 5; cut it and round up.
  std::string text = printFixed(x, f + 1);
  text.pop_back();
  if (f == 0) text.pop_back();  // the "." before the cut digit
  incrementDecimal(text);
  return out + text;
}

std::string formatNumber(double x) {
  if (std::isnan(x)) return "NaN";
  if (x == 0) return "0";
  std::string out;
  if (x < 0) {
    out += '-';
    x = -x;
  }
  if (x == std::numeric_limits<double>::infinity()) return out + "Infinity";
  if (x < twoTo53 && x == std::floor(x)) {
    char buffer[20];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(x)).ptr;
    out.append(buffer, end);
  } else {
    appendLayout(out, shortestDigits(x));
  }
  return out;
}

std::string valueText(const InputValue& value, std::string_view missingText) {
  switch (value.kind) {
    case InputValue::Kind::text: return std::string(value.text);
    case InputValue::Kind::number: return formatNumber(value.number);
    case InputValue::Kind::boolean: return value.flag ? "true" : "false";
    default: return std::string(missingText);
  }
}

double roundHalfUp(double x) {
  if (!std::isfinite(x) || x == std::floor(x)) return x;
  // Work on the magnitude so that x − floor(x) is exact (x ≥ 1 is within a
  // factor of two of its floor; below 1 the floor is 0).
  const double magnitude = std::fabs(x);
  const double below = std::floor(magnitude);
  const double fraction = magnitude - below;
  if (x > 0) return fraction >= 0.5 ? below + 1 : below;
  // Negative halves go toward +∞, that is toward zero.
  return -(fraction > 0.5 ? below + 1 : below);
}

}  // namespace tavrin
