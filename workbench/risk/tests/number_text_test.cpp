/*
 * Checks the conversions between loosely typed inputs, numbers and text: reading numbers and
 * flags, the logistic curve, fixed and shortest formatting, and rounding. Most tests walk a table
 * of edge cases, chosen where a plain library call or a naive formula would give another answer.
 * The two rounding rules differ for negative halves, so the helpers are not interchangeable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tavrin/risk/number_text.h"

namespace tavrin {
namespace {

// Equal to nothing, itself included, so results are checked with isnan or by their text.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Null and empty text count as 0, while absent, unreadable and non-finite values take the
// fallback. Text is trimmed, Unicode spaces included, and must parse as a whole, so "12abc" is
// rejected.
TEST(NumberTextTest, ToNumberKeepsNullAndAbsentApart) {
  struct Case {
    InputValue value;
    // Differs from the expected number wherever the value itself should win, so a wrongly used
    // fallback cannot pass unnoticed.
    double fallback;
    double expected;
  };
  const Case cases[] = {
      {InputValue::null(), 27, 0},
      {InputValue::absent(), 27, 27},
      {InputValue::of(""), 5, 0},
      {InputValue::of(" 12 "), 0, 12},
      {InputValue::of("\u00a0\u30007.5\u2029"), 0, 7.5},
      {InputValue::of("1e3"), 0, 1000},
      {InputValue::of("0x1F"), 0, 31},
      {InputValue::of("abc"), 4, 4},
      {InputValue::of("12abc"), 4, 4},
      {InputValue::of("Infinity"), 0, 0},
      {InputValue::of("-Infinity"), 3, 3},
      {InputValue::of(true), 9, 1},
      {InputValue::of(false), 9, 0},
      {InputValue::of(nan), 10, 10},
      {InputValue::of(-inf), 10, 10},
      {InputValue::of(-2.5), 10, -2.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toNumber(c.value, c.fallback), c.expected)
        << "kind " << static_cast<int>(c.value.kind) << " " << c.value.text;
  }
  // Without a second argument the fallback is 0.
  EXPECT_EQ(toNumber(InputValue::absent()), 0);
}

// Text is matched exactly, not parsed: "1.0" and " 1" are false here although toNumber would read
// a number from similar text.
TEST(NumberTextTest, ToFlagAcceptsOnlyTrueAndOne) {
  for (const InputValue v : {InputValue::of(true), InputValue::of(1), InputValue::of("true"), InputValue::of("1")})
    EXPECT_TRUE(toFlag(v));
  for (const InputValue v :
       {InputValue::of(false), InputValue::of(2), InputValue::of(0.5), InputValue::of("TRUE"), InputValue::of("yes"),
        InputValue::of("1.0"), InputValue::of(" 1"), InputValue::null(), InputValue::absent()})
    EXPECT_FALSE(toFlag(v)) << v.text << " " << v.number;
}

// The cut-off is strict. At exactly 30 the curve is still computed, about 9.4e-14 short of 1; just
// past it the result jumps to exactly 1, and likewise to 0 on the negative side.
TEST(NumberTextTest, LogisticSaturatesOnlyBeyondThirty) {
  EXPECT_LT(logistic(30), 1);
  EXPECT_NEAR(logistic(30), 0.99999999999990, 1e-14);
  EXPECT_EQ(logistic(30.000001), 1);
  EXPECT_GT(logistic(-30), 0);
  EXPECT_NEAR(logistic(-30), 9.36e-14, 0.01e-14);
  EXPECT_EQ(logistic(-30.000001), 0);
  EXPECT_EQ(logistic(0), 0.5);
  EXPECT_EQ(logistic(inf), 1);
  EXPECT_EQ(logistic(-inf), 0);
  // NaN must pass through instead of being caught by either cut-off.
  EXPECT_TRUE(std::isnan(logistic(nan)));
}

// Halves round away from zero here: 0.625 gives 0.63 and -0.625 gives -0.63. Negative zero loses
// its sign, but a negative number that rounds to zero keeps it. From 1e21 in magnitude the digit
// count is ignored and exponent form is used.
TEST(NumberTextTest, FormatFixedRoundsExactBinaryValueWithHalvesUp) {
  struct Case {
    double x;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      // Exact halves go up (printf alone would give 0.62, 0.12, 17.2, 2).
      {0.625, 2, "0.63"},
      {0.375, 2, "0.38"},
      {0.125, 2, "0.13"},
      {17.75, 1, "17.8"},
      {17.25, 1, "17.3"},
      {2.5, 0, "3"},
      {0.5, 0, "1"},
      {9.95, 1, "9.9"},  // stored below the half
      {99.5, 0, "100"},
      {9.875, 2, "9.88"},
      {0.9995, 3, "1.000"},  // stored above the half
      {999.5, 0, "1000"},
      {0.0625, 3, "0.063"},
      // Decided on the stored value, not its shortest decimal.
      {0.145, 2, "0.14"},
      {1.005, 2, "1.00"},
      {0.145 * 100, 1, "14.5"},
      {2, 2, "2.00"},
      {0, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {-0.001, 2, "-0.00"},
      {-0.625, 2, "-0.63"},
      {-17.25, 1, "-17.3"},
      {1200, 2, "1200.00"},
      {123.456, 0, "123"},
      {0.1, 20, "0.10000000000000000555"},
      {5e-324, 100,
       "0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
      {std::nextafter(1e21, 0), 2, "999999999999999868928.00"},
      {1e21, 2, "1e+21"},
      {-1e21, 2, "-1e+21"},
      {nan, 2, "NaN"},
      {inf, 1, "Infinity"},
      {-inf, 1, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFixed(c.x, c.digits), c.expected) << c.x << " / " << c.digits;
}

// Multiplies by 100 first and rounds the product, so the product's stored value decides a near
// half. Two decimals are the default.
TEST(NumberTextTest, FormatPercentScalesThenFormats) {
  EXPECT_EQ(formatPercent(0.00145), "0.14%");  // 0.145 as stored lies below the half
  EXPECT_EQ(formatPercent(0.01415), "1.42%");
  EXPECT_EQ(formatPercent(0), "0.00%");
  EXPECT_EQ(formatPercent(0.0794385, 1), "7.9%");
  EXPECT_EQ(formatPercent(nan), "NaN%");
}

TEST(NumberTextTest, FormatNumberGivesShortestRoundTripText) {
  struct Case {
    double x;
    const char* expected;
  };
  const Case cases[] = {
      {27.5, "27.5"},
      {40, "40"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.015, "0.015"},
      {1200, "1200"},
      {-3, "-3"},
      {-0.0, "0"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {1.25e-6, "0.00000125"},
      {1e-7, "1e-7"},
      {9007199254740993.0, "9007199254740992"},
      {18014398509481984.0, "18014398509481984"},
      {2.5e25, "2.5e+25"},
      {5e-324, "5e-324"},
      // Powers of two whose nearest 16-digit neighbour misses but the one above reads back.
      {std::ldexp(1.0, 89), "6.189700196426902e+26"},
      {std::ldexp(1.0, -1017), "7.120236347223045e-307"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {nan, "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatNumber(c.x), c.expected);
}

// The second argument replaces only null and absent. Zero, false and empty text are real answers
// and are shown as they are, and spaces around text are kept.
TEST(NumberTextTest, ValueTextShowsMissingOnlyForNullAndAbsent) {
  EXPECT_EQ(valueText(InputValue::of(0), "\u2014"), "0");
  EXPECT_EQ(valueText(InputValue::of(27.5), "\u2014"), "27.5");
  EXPECT_EQ(valueText(InputValue::of(false), "\u2014"), "false");
  EXPECT_EQ(valueText(InputValue::of(true), "\u2014"), "true");
  EXPECT_EQ(valueText(InputValue::of(""), "\u2014"), "");
  EXPECT_EQ(valueText(InputValue::of(" former "), "never"), " former ");
  EXPECT_EQ(valueText(InputValue::null(), "\u2014"), "\u2014");
  EXPECT_EQ(valueText(InputValue::absent(), "never"), "never");
}

// Negative halves go up, so -2.5 gives -2, where formatFixed would round away from zero. The cases
// near 4503599627370496 sit at the top of the range where a double can still hold a half; 1e300 is
// already whole and must come back unchanged.
TEST(NumberTextTest, RoundHalfUpTakesHalvesTowardPlusInfinity) {
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {
      {297.5, 298},
      {2.5, 3},
      {49.5, 50},
      {1.45, 1},
      {0.49999999999999994, 0},  // floor(x + 0.5) would give 1
      {-2.5, -2},
      {-0.5, 0},
      {-2.6, -3},
      {-2.4, -2},
      {4503599627370495.5, 4503599627370496},
      {-4503599627370495.5, -4503599627370495},
      {1e300, 1e300},
      {15.129, 15},
      {inf, inf},
      {-inf, -inf},
  };
  // EXPECT_EQ treats 0 and -0 as equal, so the sign of the result for -0.5 is left open.
  for (const Case& c : cases) EXPECT_EQ(roundHalfUp(c.x), c.expected) << c.x;
  EXPECT_TRUE(std::isnan(roundHalfUp(nan)));
}

}  // namespace
}  // namespace tavrin
