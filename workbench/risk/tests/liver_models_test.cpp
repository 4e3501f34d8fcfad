/*
 * Tests the FIB-4 index from its formula through to chart output. The index is age × AST /
 * (platelets × √ALT), with ALT and platelets floored at 1 so that zero or negative values cannot
 * reach the root or the divisor. Evaluation adds a tier, a rounded value and a guard warning that
 * looks at the values before the floor. On the chart side, labs on file are used as they are, and
 * missing labs are filled from a seed so that the same seed gives the same result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "chart_fixtures.h"
#include "result_warnings.h"
#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

using testing::ChartTest;
using testing::patientWith;
using testing::site;

using testing::warningsOf;

// The first row is 50 × 40 / (200 × √25) = 2.00. Both cut-offs belong to the middle tier: exactly
// 1.45 is no longer low and exactly 3.25 is not yet high. The last row shows that the floor and
// the warning are separate, since an ALT of 0.25 is raised to 1 but is above 0 and so gives no
// warning.
TEST(LiverModelsTest, Fib4ReferenceCases) {
  constexpr std::string_view low = " \u2014 low risk of advanced fibrosis";
  constexpr std::string_view high = " \u2014 higher risk of advanced fibrosis / consider HCC surveillance pathway";
  constexpr std::string_view middle = " \u2014 indeterminate fibrosis risk";
  constexpr std::string_view guard = "AST/ALT must be > 0 for valid FIB-4.";
  struct Case {
    double age, ast, alt, platelets;
    const char* shown;
    RiskTier tier;
    double primaryValue;
    bool warned;
  };
  const Case cases[] = {
      {50, 40, 25, 200, "2.00", RiskTier::indeterminate, 2, false},
      {29, 50, 25, 200, "1.45", RiskTier::indeterminate, 1.45, false},
      {65, 50, 25, 200, "3.25", RiskTier::indeterminate, 3.25, false},
      {60, 100, 49, 100, "8.57", RiskTier::high, 8.57, false},
      {23, 25, 25, 184, "0.63", RiskTier::low, 0.63, false},  // exactly 0.625
      {22, 27, 25, 240, "0.49", RiskTier::low, 0.5, false},   // 0.495 stored below; × 100 rounds to 49.5
      {50, 0, 25, 200, "0.00", RiskTier::low, 0, true},
      {40, 30, 0, 0, "1200.00", RiskTier::high, 1200, true},  // ALT and platelets floored at 1
      {40, -10, 25, 200, "-0.40", RiskTier::low, -0.4, true},
      {40, 30, 0.25, 0.5, "1200.00", RiskTier::high, 1200, false},
  };
  for (const Case& c : cases) {
    CalculatorInputs in;
    in.set("age", InputValue::of(c.age));
    in.set("ast", InputValue::of(c.ast));
    in.set("alt", InputValue::of(c.alt));
    in.set("platelets", InputValue::of(c.platelets));
    const CalculatorResult r = fib4.evaluate(in);
    // The tail follows from the expected tier, so a result whose wording and tier disagree fails
    // even when its number is right.
    const std::string_view tail = c.tier == RiskTier::low ? low : (c.tier == RiskTier::high ? high : middle);
    EXPECT_EQ(r.display, "FIB-4 " + std::string(c.shown) + std::string(tail));
    EXPECT_EQ(r.tier, c.tier) << c.shown;
    // The text and the numeric value are rounded by different routes, so each needs its own
    // expectation: the index of 0.495 shows as "0.49" while primaryValue is 0.5.
    EXPECT_EQ(r.primaryValue, c.primaryValue) << c.shown;
    EXPECT_EQ(warningsOf(r), c.warned ? std::vector<std::string_view>{guard} : std::vector<std::string_view>{})
        << c.shown;
    ASSERT_EQ(r.raw.size(), 5u);
    EXPECT_EQ(r.raw[0].name, "fib4");
    // The raw index is the unrounded result of the formula, compared bit for bit with a direct
    // call.
    EXPECT_EQ(r.raw[0].number, fib4Index(c.age, c.ast, c.alt, c.platelets));
    EXPECT_EQ(r.rawNumber("alt"), c.alt);  // as read, before the floor
    EXPECT_EQ(r.rawNumber("platelets"), c.platelets);
  }
}

TEST(LiverModelsTest, Fib4IndexValues) {
  EXPECT_EQ(fib4Index(23, 25, 25, 184), 0.625);
  EXPECT_EQ(fib4Index(50, 40, 25, 200), 2);
  EXPECT_EQ(fib4Index(22, 27, 25, 240), 0.495);  // the double just below 0.495
  // Both negative divisor inputs become 1, which leaves 40 × 30 / (1 × √1) = 1200. Without the
  // floor the square root of -5 would be NaN.
  EXPECT_EQ(fib4Index(40, 30, -5, -7), 1200);
  // The numerator overflows to infinity, and so does 1e300 × 1e150 below it; infinity divided by
  // infinity is NaN.
  EXPECT_TRUE(std::isnan(fib4Index(1e200, 1e200, 1e300, 1e300)));
}

TEST(LiverModelsTest, Fib4OverflowAndMissingInputs) {
  CalculatorInputs in;
  in.set("age", InputValue::of(1e200));
  in.set("ast", InputValue::of(1e200));
  in.set("alt", InputValue::of(1e300));
  in.set("platelets", InputValue::of(1e300));
  const CalculatorResult overflow = fib4.evaluate(in);
  EXPECT_EQ(overflow.display, "FIB-4 NaN \u2014 indeterminate fibrosis risk");
  // NaN is neither below the low cut-off nor above the high one, so it has to end in the middle
  // tier.
  EXPECT_EQ(overflow.tier, RiskTier::indeterminate);
  ASSERT_TRUE(overflow.primaryValue.has_value());
  // NaN never equals itself, so isnan is needed here where EXPECT_EQ would fail.
  EXPECT_TRUE(std::isnan(*overflow.primaryValue));
  EXPECT_TRUE(overflow.warnings.empty());
  const auto f = overflow.rawNumber("fib4");
  ASSERT_TRUE(f.has_value());
  EXPECT_TRUE(std::isnan(*f));

  // Unset inputs read as 0. The floors turn the divisor into 1, so the index is a plain 0 with a
  // warning instead of 0 / 0.
  const CalculatorResult missing = fib4.evaluate(CalculatorInputs{});
  EXPECT_EQ(missing.display, "FIB-4 0.00 \u2014 low risk of advanced fibrosis");
  EXPECT_EQ(warningsOf(missing), std::vector<std::string_view>{"AST/ALT must be > 0 for valid FIB-4."});
}

TEST(LiverModelsTest, CalculatorRecords) {
  EXPECT_EQ(fib4.id, "fib4");
  EXPECT_EQ(fib4.version, "1.0");
  EXPECT_EQ(fib4.label, "FIB-4 index");
  EXPECT_EQ(fib4.organization, "NIH / hepatology consensus");
  EXPECT_FALSE(fib4.licenseRequired.has_value());
  ASSERT_EQ(fib4.inputsSchema.fields.size(), 4u);
  for (const InputField& field : fib4.inputsSchema.fields) EXPECT_EQ(field.required, true);
  EXPECT_EQ(fib4.inputsSchema.fields[3].label, "Platelets (10\u2079/L)");
}

// How the site's calculators read a chart: labs filled from the seed, drill-down and summary.
class LiverChartTest : public ChartTest {};

TEST_F(LiverChartTest, LiverLabsComeFromTheChartOrTheSeed) {
  struct Case {
    std::uint32_t seed;
    bool cirrhotic;
    HepaticLabs labs;
  };
  // Seed 999 appears with and without the comorbidity to show that the chart, not just the seed,
  // decides the values: AST is 46 in one case and 134 in the other.
  const Case cases[] = {{123456, false, {33, 33, 234}}, {777, true, {117, 94, 136}}, {0, false, {22, 20, 180}},
                        {1000, true, {55, 48, 90}},     {999, false, {46, 49, 299}}, {999, true, {134, 107, 149}}};
  for (const Case& c : cases) {
    ChartRecord chart;
    if (c.cirrhotic) chart.comorbidities.push_back("Chronic hepatitis C \u2014 sustained virologic response (demo)");
    const HepaticLabs labs = filledHepaticLabs(chart, c.seed);
    EXPECT_EQ(labs.astUPerL, c.labs.astUPerL) << c.seed;
    EXPECT_EQ(labs.altUPerL, c.labs.altUPerL) << c.seed;
    EXPECT_EQ(labs.platelets10e9PerL, c.labs.platelets10e9PerL) << c.seed;
    EXPECT_FALSE(chart.hepaticLabs);  // the stored chart is never changed
  }

  // Seed 123456 fills in AST 33, ALT 33 and platelets 234, so the index is 45 × 33 / (234 × √33),
  // about 1.10. Summary and drill-down must be given the same seed to agree.
  const Patient noLabs = patientWith({.age = 45});
  EXPECT_EQ(summary("LIVER", noLabs, 123456), "FIB-4 1.10 \u00b7 HCV RNA / cirrhosis surveillance where indicated");
  EXPECT_EQ(buildDrilldown(site("LIVER"), noLabs, ScreeningStatus::due, 123456, arena)->tierLabel,
            "FIB-4 1.10 \u2014 low risk of advanced fibrosis");
  // Here the word cirrhosis selects the higher lab values, as hepatitis C does in the table above:
  // 58 × 117 / (136 × √94) is about 5.15.
  const Patient cirrhotic = patientWith({.age = 58, .comorbidities = {"Cirrhosis \u2014 NASH / metabolic (demo)"}});
  EXPECT_EQ(summary("LIVER", cirrhotic, 777), "FIB-4 5.15 \u00b7 HCV RNA / cirrhosis surveillance where indicated");

  const Patient withLabs = patientWith({.age = 50, .labs = HepaticLabs{40, 25, 200}});
  // Seed 999 would give other labs, so a result of 2.00 shows that the values on file take
  // precedence.
  EXPECT_EQ(summary("LIVER", withLabs, 999), "FIB-4 2.00 \u00b7 HCV RNA / cirrhosis surveillance where indicated");
}

}  // namespace
}  // namespace tavrin
