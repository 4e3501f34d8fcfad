#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

// One value handed to a calculator. Absent (the key is missing) and null stay
// apart: toNumber reads null as 0 but gives absent its fallback.
struct InputValue {
  enum class Kind : std::uint8_t { absent, null, number, text, boolean };
  Kind kind = Kind::absent;
  double number = 0;
  std::string_view text;  // points at constant or caller-owned text
  bool flag = false;

  static constexpr InputValue absent() { return {}; }
  static constexpr InputValue null() { return {Kind::null}; }
  static constexpr InputValue of(double value) { return {Kind::number, value}; }
  static constexpr InputValue of(int value) { return {Kind::number, static_cast<double>(value)}; }
  static constexpr InputValue of(std::string_view value) { return {Kind::text, 0, value}; }
  static constexpr InputValue of(const char* value) { return of(std::string_view(value)); }
  static constexpr InputValue of(bool value) { return {Kind::boolean, 0, {}, value}; }

  constexpr bool isMissing() const { return kind == Kind::absent || kind == Kind::null; }
};

// A finite number: the value converted (absent → NaN, null → 0, booleans → 1/0,
// texts by their numeric reading), with NaN and infinities replaced by the fallback.
double toNumber(const InputValue& value, double fallback = 0);

// True for the boolean true, the number 1 and the texts "true" and "1" only.
bool toFlag(const InputValue& value);

// e^x / (1 + e^x), saturating to 1 above 30 and to 0 below -30.
double logistic(double x);

// p × 100 with `digits` decimals and "%".
std::string formatPercent(double p, int digits = 2);

// Fixed decimals decided on the exact binary value, exact halves going up.
std::string formatFixed(double x, int digits);

// The shortest text that reads back as the same double, laid out like the
// script's number-to-text conversion ("27.5", "1e+21", "1.5e-7").
std::string formatNumber(double x);

// A missing value gives `missingText`; texts stay; numbers by formatNumber;
// booleans as "true" / "false".
std::string valueText(const InputValue& value, std::string_view missingText);

// The nearest integral double, exact halves toward +∞.
double roundHalfUp(double x);

}  // namespace tavrin
