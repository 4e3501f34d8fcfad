/*
 * Runs the PREMM5 and FIB-4 calculators on tables of inputs and compares display text, tier,
 * rounded headline value, warnings and raw values with expected ones. Inputs go through evaluate,
 * and the raw result is then held against premmProbability or fib4Index, so record and formula
 * cannot drift apart. Doubles are compared exactly, which makes the order of floating-point steps
 * part of what is tested. Missing, capped, floored and overflowing inputs have their own cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

// Turns the warnings into a vector so that one EXPECT_EQ checks their number, order and wording
// together. The views own no text.
std::vector<std::string_view> warningsOf(const CalculatorResult& r) { return {r.warnings.begin(), r.warnings.end()}; }

// Expected in every PREMM5 case, and always first in the list.
constexpr std::string_view premmCaveat = "Simplified coefficients; confirm with DFCI PREMM5 before genetics referral.";
// Expected only with the high tier: 2.70% carries it, 1.48% does not.
constexpr std::string_view premmThreshold = "Meets common \u22652.5% testing threshold from decision-curve analyses.";

// Takes sex as an InputValue rather than text so that a test can also pass absent, null or a
// boolean. Flags and family counts stay unset until the caller adds them.
CalculatorInputs premmInputs(double age, InputValue sex) {
  CalculatorInputs in;
  in.set("age", InputValue::of(age));
  in.set("sex", sex);
  return in;
}

// With no flags or counts the sum is -3.85 + 0.028 × age, less 0.35 for a male. At 50 and female
// that is -2.45, and logistic(-2.45) is about 0.0794, shown as 7.94%. Three colorectal relatives
// add 3 × 0.62, giving -0.59 and 35.66%.
TEST(LynchLiverModelsTest, Premm5ReferenceCases) {
  struct Case {
    double age;
    InputValue sex;
    // Null leaves the count unset, so those cases also cover a missing count.
    const char* countKey;
    double count;
    const char* percent;
    RiskTier tier;
    // The percentage rounded to one decimal, not the probability: 7.9 where the raw value is about
    // 0.0794.
    double primaryValue;
  };
  const Case cases[] = {
      {50, InputValue::of("F"), nullptr, 0, "7.94%", RiskTier::high, 7.9},
      {22, InputValue::of("M"), nullptr, 0, "2.70%", RiskTier::high, 2.7},
      {0, InputValue::of("M"), nullptr, 0, "1.48%", RiskTier::moderate, 1.5},
      {50, InputValue::of("F"), "fdrColorectalCount", 3, "35.66%", RiskTier::high, 35.7},
      {50, InputValue::of("F"), "fdrColorectalCount", 5, "35.66%", RiskTier::high, 35.7},  // capped at 3
      {50, InputValue::of("F"), "fdrColorectalCount", -1, "4.44%", RiskTier::high, 4.4},
  };
  for (const Case& c : cases) {
    CalculatorInputs in = premmInputs(c.age, c.sex);
    if (c.countKey) in.set(c.countKey, InputValue::of(c.count));
    const CalculatorResult r = premm5.evaluate(in);
    EXPECT_EQ(r.display, std::string("Combined MMR gene mutation probability ") + c.percent +
                             " (PREMM5-aligned simplified model)");
    EXPECT_EQ(r.tier, c.tier) << c.percent;
    EXPECT_EQ(r.primaryValue, c.primaryValue) << c.percent;
    const std::vector<std::string_view> expectedWarnings =
        c.tier == RiskTier::high ? std::vector<std::string_view>{premmCaveat, premmThreshold}
                                 : std::vector<std::string_view>{premmCaveat};
    EXPECT_EQ(warningsOf(r), expectedWarnings) << c.percent;
    // Stops the test here if the size differs, since the next lines index into the list.
    ASSERT_EQ(r.raw.size(), 2u);
    EXPECT_EQ(r.raw[0].name, "mutationProbability");
    // The raw entry keeps the unrounded probability, so it must equal a direct call bit for bit.
    EXPECT_EQ(r.raw[0].number, premmProbability(in));
    EXPECT_EQ(r.rawNumber("age"), c.age);
  }
}

// Anything but the exact text "M" is scored as female, without trimming, case folding or an error.
// At 22 the male result is 2.70% and the female one about 3.79%.
TEST(LynchLiverModelsTest, Premm5OnlyExactMCountsAsMale) {
  const std::string female = premm5.evaluate(premmInputs(22, InputValue::of("F"))).display;
  const std::string male = premm5.evaluate(premmInputs(22, InputValue::of("M"))).display;
  // The two texts must differ first, or the loop below would prove nothing.
  EXPECT_NE(female, male);
  for (const InputValue sex : {InputValue::of("m"), InputValue::of("male"), InputValue::of(" M"), InputValue::absent(),
                               InputValue::null(), InputValue::of(true)})
    EXPECT_EQ(premm5.evaluate(premmInputs(22, sex)).display, female) << sex.text;
}

// Sets every input at once, so a wrong coefficient, cap or step order shows up in the exact
// comparison.
TEST(LynchLiverModelsTest, PremmProbabilityAppliesStepsInOrder) {
  CalculatorInputs in = premmInputs(61, InputValue::of("M"));
  in.set("personalColorectalCancer", InputValue::of(true));
  in.set("personalEndometrialCancer", InputValue::of("1"));
  in.set("fdrColorectalCount", InputValue::of(1));
  // Seven is capped at 2, hence 0.78 * 2 in the expected sum.
  in.set("fdrEndometrialCount", InputValue::of(7));
  in.set("fdrOtherLynchCount", InputValue::of("1"));
  // The brackets repeat the order of additions in the model. Regrouping them could change the last
  // bit and fail the exact comparison. The sum is about 2.788.
  const double sum = ((((((-3.85 + 0.028 * 61) - 0.35) + 1.25) + 1.4) + 0.62 * 1) + 0.78 * 2) + 0.45 * 1;
  EXPECT_EQ(premmProbability(in), logistic(sum));
  // Flags read only true, 1, "true" and "1".
  in.set("personalColorectalCancer", InputValue::of("yes"));
  in.set("personalEndometrialCancer", InputValue::of(2));
  // Both flags now read as false, so 1.25 and 1.4 drop out and about 0.138 remains.
  const double without = ((((-3.85 + 0.028 * 61) - 0.35) + 0.62 * 1) + 0.78 * 2) + 0.45 * 1;
  EXPECT_EQ(premmProbability(in), logistic(without));
}

// The index is age × AST / (platelets × √ALT), so 50, 40, 25 and 200 give 2000 / (200 × 5) = 2.
// The edges 1.45 and 3.25 both belong to the indeterminate band: low lies strictly below it and
// high strictly above.
TEST(LynchLiverModelsTest, Fib4ReferenceCases) {
  constexpr std::string_view low = " \u2014 low risk of advanced fibrosis";
  constexpr std::string_view high = " \u2014 higher risk of advanced fibrosis / consider HCC surveillance pathway";
  constexpr std::string_view middle = " \u2014 indeterminate fibrosis risk";
  constexpr std::string_view guard = "AST/ALT must be > 0 for valid FIB-4.";
  struct Case {
    double age, ast, alt, platelets;
    const char* shown;
    RiskTier tier;
    double primaryValue;
    // The guard depends on AST and ALT as entered, not after the floor. ALT 0.25 is raised to 1
    // without a warning, while ALT 0 gives the same 1200 with one.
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
    const std::string_view tail = c.tier == RiskTier::low ? low : (c.tier == RiskTier::high ? high : middle);
    EXPECT_EQ(r.display, "FIB-4 " + std::string(c.shown) + std::string(tail));
    EXPECT_EQ(r.tier, c.tier) << c.shown;
    // Rounded separately from the display text, so the two can differ, as in the 0.495 case.
    EXPECT_EQ(r.primaryValue, c.primaryValue) << c.shown;
    EXPECT_EQ(warningsOf(r), c.warned ? std::vector<std::string_view>{guard} : std::vector<std::string_view>{})
        << c.shown;
    ASSERT_EQ(r.raw.size(), 5u);
    EXPECT_EQ(r.raw[0].name, "fib4");
    EXPECT_EQ(r.raw[0].number, fib4Index(c.age, c.ast, c.alt, c.platelets));
    EXPECT_EQ(r.rawNumber("alt"), c.alt);  // as read, before the floor
    EXPECT_EQ(r.rawNumber("platelets"), c.platelets);
  }
}

// Calls the formula directly to check values that two-decimal text would hide.
TEST(LynchLiverModelsTest, Fib4IndexValues) {
  EXPECT_EQ(fib4Index(23, 25, 25, 184), 0.625);
  EXPECT_EQ(fib4Index(50, 40, 25, 200), 2);
  EXPECT_EQ(fib4Index(22, 27, 25, 240), 0.495);  // the double just below 0.495
  // Negative ALT and platelets are also raised to 1, which keeps the square root and the division
  // defined: 40 × 30 / 1 = 1200.
  EXPECT_EQ(fib4Index(40, 30, -5, -7), 1200);
  // Numerator and denominator both overflow to infinity, and infinity divided by infinity is NaN.
  EXPECT_TRUE(std::isnan(fib4Index(1e200, 1e200, 1e300, 1e300)));
}

// NaN compares false with both band edges, so an overflowing index ends up indeterminate. No
// warning is expected because AST and ALT are positive.
TEST(LynchLiverModelsTest, Fib4OverflowAndMissingInputs) {
  CalculatorInputs in;
  in.set("age", InputValue::of(1e200));
  in.set("ast", InputValue::of(1e200));
  in.set("alt", InputValue::of(1e300));
  in.set("platelets", InputValue::of(1e300));
  const CalculatorResult overflow = fib4.evaluate(in);
  EXPECT_EQ(overflow.display, "FIB-4 NaN \u2014 indeterminate fibrosis risk");
  EXPECT_EQ(overflow.tier, RiskTier::indeterminate);
  ASSERT_TRUE(overflow.primaryValue.has_value());
  // NaN never equals itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(*overflow.primaryValue));
  EXPECT_TRUE(overflow.warnings.empty());
  const auto f = overflow.rawNumber("fib4");
  ASSERT_TRUE(f.has_value());
  EXPECT_TRUE(std::isnan(*f));

  // With nothing entered the calculator still returns a result: index 0, low tier, and the guard
  // warning as the only sign that inputs are missing.
  const CalculatorResult missing = fib4.evaluate(CalculatorInputs{});
  EXPECT_EQ(missing.display, "FIB-4 0.00 \u2014 low risk of advanced fibrosis");
  EXPECT_EQ(warningsOf(missing), std::vector<std::string_view>{"AST/ALT must be > 0 for valid FIB-4."});
}

// Pins the identifying texts and input schema of both records. Fields are read by position, so
// reordering a schema fails here too.
TEST(LynchLiverModelsTest, CalculatorRecords) {
  EXPECT_EQ(premm5.id, "premm5");
  EXPECT_EQ(premm5.version, "1.0-simplified");
  EXPECT_EQ(premm5.label, "PREMM5 1.0 (Lynch / MMR)");
  EXPECT_EQ(premm5.organization, "NCI DCEG / DFCI");
  EXPECT_EQ(premm5.lastValidated, "2026-05-01");
  ASSERT_EQ(premm5.inputsSchema.fields.size(), 4u);
  const InputField& sex = premm5.inputsSchema.fields[1];
  EXPECT_EQ(sex.type, "enum");
  ASSERT_EQ(sex.enumValues.size(), 2u);
  EXPECT_EQ(sex.enumValues[0], "M");
  EXPECT_EQ(sex.enumValues[1], "F");

  EXPECT_EQ(fib4.id, "fib4");
  EXPECT_EQ(fib4.version, "1.0");
  EXPECT_EQ(fib4.label, "FIB-4 index");
  EXPECT_EQ(fib4.organization, "NIH / hepatology consensus");
  // The licence flag must be absent, which is not the same as being set to false.
  EXPECT_FALSE(fib4.licenseRequired.has_value());
  ASSERT_EQ(fib4.inputsSchema.fields.size(), 4u);
  for (const InputField& field : fib4.inputsSchema.fields) EXPECT_EQ(field.required, true);
  EXPECT_EQ(fib4.inputsSchema.fields[3].label, "Platelets (10\u2079/L)");
}

}  // namespace
}  // namespace tavrin
