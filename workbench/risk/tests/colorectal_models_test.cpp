/*
 * Pins the PREMM5 model at three levels: the bare probability, the evaluated result with its text,
 * tier and warnings, and the CRC output read from a chart. The probability is a logistic function
 * of a sum built in a fixed order from age, sex, personal history and capped family counts.
 * Evaluation keeps the unrounded probability in its raw values and derives the shown percentage
 * and the tier from it. The chart test then follows the same model from chart text to drill-down
 * and summary.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "chart_fixtures.h"
#include "result_warnings.h"
#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

using testing::ChartTest;
using testing::inputsOf;
using testing::patientWith;
using testing::site;
using testing::womanWithBreastAndLynchHistory;

using testing::warningsOf;

// The caveat comes with each result tested here, while the threshold text follows it only for the
// high tier. Their order matters because the vectors are compared element by element.
constexpr std::string_view premmCaveat = "Simplified coefficients; confirm with DFCI PREMM5 before genetics referral.";
constexpr std::string_view premmThreshold = "Meets common \u22652.5% testing threshold from decision-curve analyses.";

// Personal history and family counts are left unset and add nothing to the sum, so a test sets
// only the term it is about.
CalculatorInputs premmInputs(double age, InputValue sex) {
  CalculatorInputs in;
  in.set("age", InputValue::of(age));
  in.set("sex", sex);
  return in;
}

// For a woman of 50 the sum is -3.85 + 0.028 × 50 = -2.45, and logistic(-2.45) is 7.94%. Three
// colorectal relatives add 3 × 0.62, which gives -0.59 and 35.66%. Counts are capped above but not
// floored below: -1 subtracts 0.62 and gives 4.44%.
TEST(ColorectalModelsTest, Premm5ReferenceCases) {
  struct Case {
    double age;
    InputValue sex;
    const char* countKey;
    double count;
    const char* percent;
    RiskTier tier;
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
    ASSERT_EQ(r.raw.size(), 2u);
    EXPECT_EQ(r.raw[0].name, "mutationProbability");
    // The raw value must equal the direct call exactly, so rounding may touch only the display and
    // primaryValue.
    EXPECT_EQ(r.raw[0].number, premmProbability(in));
    EXPECT_EQ(r.rawNumber("age"), c.age);
  }
}

// Anything but the exact text "M" takes the female path, which simply skips the -0.35 male term.
// Absent, null and non-text values do the same.
TEST(ColorectalModelsTest, Premm5OnlyExactMCountsAsMale) {
  const std::string female = premm5.evaluate(premmInputs(22, InputValue::of("F"))).display;
  const std::string male = premm5.evaluate(premmInputs(22, InputValue::of("M"))).display;
  EXPECT_NE(female, male);
  for (const InputValue sex : {InputValue::of("m"), InputValue::of("male"), InputValue::of(" M"), InputValue::absent(),
                               InputValue::null(), InputValue::of(true)})
    EXPECT_EQ(premm5.evaluate(premmInputs(22, sex)).display, female) << sex.text;
}

// The sums are compared for exact equality, and floating-point addition depends on order, so the
// brackets mirror the model's own steps. Regrouping the terms in either place can change the last
// bit and fail the test.
TEST(ColorectalModelsTest, PremmProbabilityAppliesStepsInOrder) {
  CalculatorInputs in = premmInputs(61, InputValue::of("M"));
  in.set("personalColorectalCancer", InputValue::of(true));
  in.set("personalEndometrialCancer", InputValue::of("1"));
  in.set("fdrColorectalCount", InputValue::of(1));
  // Seven endometrial relatives count as two, hence 0.78 * 2 in the expected sum; the colorectal
  // count has a cap of three.
  in.set("fdrEndometrialCount", InputValue::of(7));
  in.set("fdrOtherLynchCount", InputValue::of("1"));
  const double sum = ((((((-3.85 + 0.028 * 61) - 0.35) + 1.25) + 1.4) + 0.62 * 1) + 0.78 * 2) + 0.45 * 1;
  EXPECT_EQ(premmProbability(in), logistic(sum));
  // Flags read only true, 1, "true" and "1".
  in.set("personalColorectalCancer", InputValue::of("yes"));
  // "yes" and 2 both read as false, so the 1.25 and 1.4 terms drop out and the sum falls from
  // 2.788 to 0.138.
  in.set("personalEndometrialCancer", InputValue::of(2));
  const double without = ((((-3.85 + 0.028 * 61) - 0.35) + 0.62 * 1) + 0.78 * 2) + 0.45 * 1;
  EXPECT_EQ(premmProbability(in), logistic(without));
}

TEST(ColorectalModelsTest, CalculatorRecords) {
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
}

// How the site's calculators read a chart: inputs, drill-down and summary.
class ColorectalChartTest : public ChartTest {};

TEST_F(ColorectalChartTest, ColorectalDrilldownAndSummary) {
  const Patient p = womanWithBreastAndLynchHistory();
  const CalculatorInputs in = *calculatorInputs("CRC", p);
  EXPECT_TRUE(in.get("personalColorectalCancer").flag);
  EXPECT_EQ(in.get("fdrColorectalCount").number, 0);
  EXPECT_EQ(in.get("fdrEndometrialCount").number, 1);
  EXPECT_EQ(in.get("fdrOtherLynchCount").number, 1);

  // The sum is -3.85 + 0.028 × 45 + 1.25 + 0.78 + 0.45 = -0.11, and its logistic value is 47.25%.
  const CalculatorDrilldown* d = buildDrilldown(site("CRC"), p, ScreeningStatus::ordered, 0, arena);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->display, "Combined MMR gene mutation probability 47.25% (PREMM5-aligned simplified model)");
  // The note joins the warnings with a single space, in the order in which the model added them.
  EXPECT_EQ(d->percentileNote, std::string(d->warnings[0]) + " " + std::string(d->warnings[1]));
  // The endometrial and other Lynch counts enter the score but are not among the inputs shown,
  // which stop at the four schema fields.
  const std::vector<std::pair<std::string, std::string>> inputs{
      {"Age", "45"}, {"Sex", "F"}, {"Personal CRC", "true"}, {"FDR colorectal cancers", "0"}};
  EXPECT_EQ(inputsOf(*d), inputs);
  EXPECT_EQ(summary("CRC", p),
            "FIT / colonoscopy continuum per ACS/NCCN \u00b7 PREMM5 47.25% \u00b7 elevated FH "
            "warrants genetics review per policy");
}

}  // namespace
}  // namespace tavrin
