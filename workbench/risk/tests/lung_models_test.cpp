/*
 * Tests the two lung calculators and the way a chart combines them. PLCOm2012 turns a sum of
 * centred terms into a six-year risk, while the USPSTF calculator applies age, pack-year and
 * quit-time rules and gives a yes or no with warnings. Much of the detail concerns how absent,
 * null, textual and unreadable inputs are read, because each can lead to a different result. The
 * chart tests at the end check that risk and eligibility are merged into one drill-down and one
 * summary line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

using testing::warningsOf;

// Current smoker aged 62, BMI 27, education 4, white, no flags, 40 pack-years:
// every term but the smoking constant is zero.
CalculatorInputs referenceLung() {
  // Tests change single fields of this baseline, so a shift in the result can be traced to the
  // changed term. Altering a value here moves the expected numbers of nearly all the cases built
  // on it.
  CalculatorInputs in;
  in.set("age", InputValue::of(62));
  in.set("bmi", InputValue::of(27));
  in.set("packYears", InputValue::of(40));
  in.set("smokingStatus", InputValue::of("current"));
  in.set("educationLevel", InputValue::of(4));
  in.set("race", InputValue::of("white"));
  in.set("chronicBronchitis", InputValue::of(false));
  in.set("personalCancerHistory", InputValue::of(false));
  in.set("familyLungCancer", InputValue::of(false));
  in.set("copd", InputValue::of(false));
  return in;
}

TEST(LungModelsTest, PlcomLinearPredictorFollowsStepOrder) {
  // The intercept -4.532506 plus the current-smoker constant 0.3566333 gives -4.1758727. The
  // comparison is exact, so the order of the additions is part of what is tested.
  EXPECT_EQ(plcomLinearPredictor(referenceLung()), -4.175872699999999);
  // Missing inputs take their fallbacks; only the intercept and the (absent) status remain.
  EXPECT_DOUBLE_EQ(plcomLinearPredictor(CalculatorInputs{}), -4.532506 + 0.0778868 * -62);
}

// The baseline gives logistic(-4.1758727) = 1.51%. Without the smoking constant the sum is the
// intercept alone and the risk is 1.06%, which is why an unknown or capitalised status ends there.
// The tier boundary lies between 1.27%, still moderate, and 1.51%, already high.
TEST(LungModelsTest, PlcomReferenceCases) {
  struct Case {
    const char* name;
    // Each change is applied to a fresh baseline, so a case states only what differs and cannot
    // affect the next one.
    std::function<void(CalculatorInputs&)> change;
    const char* display;
    RiskTier tier;
    double primaryValue;
  };
  const std::vector<Case> cases = {
      {"reference", [](CalculatorInputs&) {}, "6-year lung cancer risk 1.51%", RiskTier::high, 1.5},
      {"former aged 65",
       [](CalculatorInputs& in) {
         in.set("age", InputValue::of(65));
         in.set("packYears", InputValue::of(30));
         in.set("smokingStatus", InputValue::of("former"));
         in.set("yearsSinceQuit", InputValue::of(10));
       },
       "6-year lung cancer risk 1.27%", RiskTier::moderate, 1.3},
      {"former with history",
       [](CalculatorInputs& in) {
         in.set("age", InputValue::of(67));
         in.set("bmi", InputValue::of(28.5));
         in.set("packYears", InputValue::of(30));
         in.set("smokingStatus", InputValue::of("former"));
         in.set("yearsSinceQuit", InputValue::of(12));
         in.set("chronicBronchitis", InputValue::of(true));
         // Flags also accept the text "true" and the number 1, so this case mixes the three forms
         // on purpose.
         in.set("copd", InputValue::of("true"));
         in.set("familyLungCancer", InputValue::of(1));
       },
       "6-year lung cancer risk 2.09%", RiskTier::high, 2.1},
      {"black", [](CalculatorInputs& in) { in.set("race", InputValue::of("black")); }, "6-year lung cancer risk 2.23%",
       RiskTier::high, 2.2},
      {"asian", [](CalculatorInputs& in) { in.set("race", InputValue::of("asian")); }, "6-year lung cancer risk 1.06%",
       RiskTier::moderate, 1.1},
      {"race compared with case", [](CalculatorInputs& in) { in.set("race", InputValue::of("Black")); },
       "6-year lung cancer risk 1.51%", RiskTier::high, 1.5},
      {"race null reads as white", [](CalculatorInputs& in) { in.set("race", InputValue::null()); },
       "6-year lung cancer risk 1.51%", RiskTier::high, 1.5},
      {"unknown status has no smoking term",
       [](CalculatorInputs& in) { in.set("smokingStatus", InputValue::of("unknown")); },
       "6-year lung cancer risk 1.06%", RiskTier::moderate, 1.1},
      {"capitalised status has no smoking term",
       [](CalculatorInputs& in) { in.set("smokingStatus", InputValue::of("Current")); },
       "6-year lung cancer risk 1.06%", RiskTier::moderate, 1.1},
      {"bmi null reads as 0", [](CalculatorInputs& in) { in.set("bmi", InputValue::null()); },
       "6-year lung cancer risk 12.12%", RiskTier::high, 12.1},
      {"bmi unreadable takes 27", [](CalculatorInputs& in) { in.set("bmi", InputValue::of("n/a")); },
       "6-year lung cancer risk 1.51%", RiskTier::high, 1.5},
  };
  for (const Case& c : cases) {
    CalculatorInputs in = referenceLung();
    c.change(in);
    const CalculatorResult r = plcom2012.evaluate(in);
    EXPECT_EQ(r.display, c.display) << c.name;
    EXPECT_EQ(r.tier, c.tier) << c.name;
    EXPECT_EQ(r.primaryValue, c.primaryValue) << c.name;
    EXPECT_TRUE(r.warnings.empty()) << c.name;
  }
}

// The raw list holds the values the model worked with, after fallbacks and conversion: an absent
// BMI is recorded as 27 and the text "62" as the number 62.
TEST(LungModelsTest, PlcomRawRecordsValuesAsRead) {
  CalculatorInputs in = referenceLung();
  in.set("bmi", InputValue::absent());
  in.set("age", InputValue::of("62"));
  const CalculatorResult r = plcom2012.evaluate(in);
  ASSERT_EQ(r.raw.size(), 4u);
  EXPECT_EQ(r.raw[0].name, "risk6y");
  // The raw risk is a fraction, 0.0151294, whereas primaryValue gives the same risk as a
  // percentage rounded to one decimal, 1.5.
  EXPECT_NEAR(r.raw[0].number, 0.0151294, 1e-7);
  EXPECT_EQ(r.rawNumber("age"), 62);
  EXPECT_EQ(r.rawNumber("packYears"), 40);
  EXPECT_EQ(r.rawNumber("bmi"), 27);
  EXPECT_EQ(r.display, "6-year lung cancer risk 1.51%");
}

// Absent and null status count as "never" and stop the model before it computes anything. Other
// unrecognised text, such as "unknown", does not stop it and still gets a risk.
TEST(LungModelsTest, PlcomNeverSmokerIsNotApplicable) {
  for (const InputValue status : {InputValue::of("never"), InputValue::absent(), InputValue::null()}) {
    CalculatorInputs in = referenceLung();
    in.set("smokingStatus", status);
    const CalculatorResult r = plcom2012.evaluate(in);
    EXPECT_EQ(r.display, "Not applicable \u2014 PLCOm2012 is for ever-smokers");
    EXPECT_EQ(r.tier, RiskTier::notEligible);
    EXPECT_EQ(warningsOf(r), std::vector<std::string_view>{"Patient is a never-smoker; model not applicable."});
    // There is no primary value at all here, so callers must test for one before reading it; the
    // raw list still carries a risk of 0.
    EXPECT_FALSE(r.primaryValue.has_value());
    ASSERT_EQ(r.raw.size(), 1u);
    EXPECT_EQ(r.rawNumber("risk6y"), 0);
  }
}

// The limits are inclusive: ages 50 and 80, 20 pack-years and a quit time of 15 years all pass.
// Ages are not rounded first, so 49.9 and 80.5 fail. Failed criteria each add their own warning,
// in the order age, pack-years, quit time.
TEST(LungModelsTest, LdctEligibilityCriteriaAndWarnings) {
  const std::string_view ageWarning = "Age outside USPSTF 50\u201380 band for LDCT screening.";
  const std::string_view packWarning = "Pack-year history below 20 pack-year threshold.";
  const std::string_view quitWarning = "Former smoker quit more than 15 years ago \u2014 not eligible.";
  struct Case {
    double age;
    double packYears;
    const char* status;
    InputValue yearsSinceQuit;
    bool eligible;
    std::vector<std::string_view> warnings;
  };
  const Case cases[] = {
      {50, 20, "current", InputValue::absent(), true, {}},
      {80, 30, "former", InputValue::of(15), true, {}},
      {49.9, 30, "current", InputValue::absent(), false, {ageWarning}},
      {80.5, 30, "current", InputValue::absent(), false, {ageWarning}},
      {81, 40, "current", InputValue::absent(), false, {ageWarning}},
      {60, 19.9, "current", InputValue::absent(), false, {packWarning}},
      {60, 30, "former", InputValue::of(16), false, {quitWarning}},
      {60, 30, "former", InputValue::absent(), false, {quitWarning}},  // reads 99
      {60, 30, "former", InputValue::null(), true, {}},                // reads 0
      {60, 30, "current", InputValue::of(40), true, {}},
      {45, 10, "former", InputValue::of(10), false, {ageWarning, packWarning}},
      {45, 10, "former", InputValue::of(30), false, {ageWarning, packWarning, quitWarning}},
      {60, 30, "unknown", InputValue::of(1), false, {}},
  };
  for (const Case& c : cases) {
    CalculatorInputs in;
    in.set("age", InputValue::of(c.age));
    in.set("packYears", InputValue::of(c.packYears));
    in.set("smokingStatus", InputValue::of(c.status));
    in.set("yearsSinceQuit", c.yearsSinceQuit);
    const CalculatorResult r = uspstfLdctEligibility.evaluate(in);
    // The label goes into failure messages only; several rows share an age and status, so it
    // narrows a failure down without always naming one row.
    const std::string label = std::to_string(c.age) + " " + c.status;
    EXPECT_EQ(r.tier, c.eligible ? RiskTier::eligible : RiskTier::notEligible) << label;
    EXPECT_EQ(r.display, c.eligible ? "Eligible for annual LDCT shared decision / screening (USPSTF 2021 Grade B)"
                                    : "Not eligible for routine LDCT under USPSTF 2021 criteria")
        << label;
    // Eligibility is also given as 1 or 0, so this calculator has a numeric value even when the
    // answer is no.
    EXPECT_EQ(r.primaryValue, c.eligible ? 1 : 0) << label;
    EXPECT_EQ(warningsOf(r), c.warnings) << label;
    ASSERT_EQ(r.raw.size(), 4u);
    EXPECT_EQ(r.raw[2].name, "yearsSinceQuit");
    EXPECT_EQ(r.raw[2].kind, RawValue::Kind::number);
    EXPECT_EQ(r.raw[3].name, "eligible");
    EXPECT_EQ(r.raw[3].flag, c.eligible) << label;
  }
}

// Age 60 and 30 pack-years would both pass, so the missing status alone decides the outcome.
// Unlike PLCOm2012, the result keeps a primary value of 0 and all four raw entries.
TEST(LungModelsTest, LdctNeverSmokerIsNotEligibleWithoutWarnings) {
  CalculatorInputs in;
  in.set("age", InputValue::of(60));
  in.set("packYears", InputValue::of(30));
  const CalculatorResult r = uspstfLdctEligibility.evaluate(in);
  EXPECT_EQ(r.display, "Not eligible \u2014 never smoker per USPSTF LDCT criteria");
  EXPECT_EQ(r.tier, RiskTier::notEligible);
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.primaryValue, 0);
  ASSERT_EQ(r.raw.size(), 4u);
  EXPECT_EQ(r.rawNumber("age"), 60);
  EXPECT_EQ(r.rawNumber("packYears"), 30);
  EXPECT_EQ(r.raw[2].name, "yearsSinceQuit");
  // Quit time has no meaning for a never-smoker and is stored as null, where the other paths store
  // a number. Readers must check the kind before using the value.
  EXPECT_EQ(r.raw[2].kind, RawValue::Kind::null);
  EXPECT_EQ(r.raw[3].kind, RawValue::Kind::boolean);
  EXPECT_FALSE(r.raw[3].flag);
}

// Fields are checked by position because the drill-down lists its inputs in schema order. The two
// smoking enums differ in order: this one starts with "current" and the LDCT one with "never".
TEST(LungModelsTest, CalculatorRecords) {
  EXPECT_EQ(plcom2012.id, "plcom2012");
  EXPECT_EQ(plcom2012.version, "2014.2b");
  EXPECT_EQ(plcom2012.label, "PLCOm2012 6-year lung cancer risk");
  EXPECT_EQ(plcom2012.organization, "NCI Division of Cancer Prevention");
  EXPECT_EQ(plcom2012.lastValidated, "2026-05-01");
  EXPECT_FALSE(plcom2012.licenseRequired.has_value());
  const auto& fields = plcom2012.inputsSchema.fields;
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[3].key, "smokingStatus");
  EXPECT_EQ(fields[3].type, "enum");
  ASSERT_EQ(fields[3].enumValues.size(), 3u);
  EXPECT_EQ(fields[3].enumValues[0], "current");
  EXPECT_EQ(fields[2].required, true);
  // The flag is optional, so unset is a state of its own and differs from a stored false.
  EXPECT_FALSE(fields[5].required.has_value());
  EXPECT_EQ(fields[6].label, "Family lung cancer");

  EXPECT_EQ(uspstfLdctEligibility.id, "uspstf_ldct_eligibility");
  EXPECT_EQ(uspstfLdctEligibility.version, "2021.1");
  const auto& ldct = uspstfLdctEligibility.inputsSchema.fields;
  ASSERT_EQ(ldct.size(), 4u);
  EXPECT_EQ(ldct[0].label, "Age (years)");
  ASSERT_EQ(ldct[2].enumValues.size(), 3u);
  EXPECT_EQ(ldct[2].enumValues[0], "never");
  EXPECT_TRUE(ldct[3].enumValues.empty());
}

// How the site's calculators read a chart: inputs, drill-down and summary.
class LungChartTest : public ChartTest {};

TEST_F(LungChartTest, EligibleFormerSmokerLungDrilldown) {
  const Patient p = patientWith({.age = 67,
                                 .smoking = "former",
                                 .packYears = 30,
                                 .yearsSinceQuit = 12,
                                 .bmi = 28.5,
                                 .family = {"Lung cancer \u2014 parent, smoker"},
                                 .comorbidities = {"COPD \u2014 on inhaler therapy"}});
  // The chart says nothing of race or education, so the model uses its fallbacks for them. The
  // result is the same 2.09% as in the "former with history" case above.
  const CalculatorDrilldown* d = buildDrilldown(site("LUNG"), p, ScreeningStatus::due, 0, arena);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->calculatorId, "plcom2012");
  EXPECT_EQ(d->organization, "NCI Division of Cancer Prevention");
  EXPECT_FALSE(d->licenseRequired);
  // COPD and family history appear as flags although the chart holds them as free text, so this
  // also tests that the text was recognised.
  const std::vector<std::pair<std::string, std::string>> inputs{{"Age", "67"},
                                                                {"BMI", "28.5"},
                                                                {"Pack-years", "30"},
                                                                {"Smoking status", "former"},
                                                                {"Years since quit", "12"},
                                                                {"COPD", "true"},
                                                                {"Family lung cancer", "true"}};
  EXPECT_EQ(inputsOf(*d), inputs);
  EXPECT_EQ(d->numericScore, 2.1);
  // The tier label joins both calculators, while display keeps the PLCOm2012 text alone.
  EXPECT_EQ(d->tierLabel, "6-year lung cancer risk 2.09% \u00b7 LDCT eligible");
  EXPECT_EQ(d->display, "6-year lung cancer risk 2.09%");
  EXPECT_FALSE(d->percentileNote);
  // The rationale is the primary calculator's opening, then its display, then the eligibility
  // text, each of the last two closed with a full stop.
  EXPECT_EQ(d->rationale,
            "PLCOm2012 6-year probability informs LDCT counseling intensity alongside USPSTF eligibility. Current "
            "output: 6-year lung cancer risk 2.09%. Eligible for annual LDCT shared decision / screening (USPSTF 2021 "
            "Grade B).");
  EXPECT_EQ(summary("LUNG", p),
            "PLCOm2012 6y 2.09% \u00b7 LDCT eligible \u00b7 30 pack-years \u00b7 former smoker "
            "\u00b7 quit ~12y ago");
}

TEST_F(LungChartTest, LungSummariesAcrossSmokingHistories) {
  const Patient quitLongAgo =
      patientWith({.age = 70, .smoking = "former", .packYears = 35, .yearsSinceQuit = 20, .bmi = 24.5});
  const CalculatorDrilldown* d = buildDrilldown(site("LUNG"), quitLongAgo, ScreeningStatus::overdue, 0, arena);
  ASSERT_NE(d, nullptr);
  // At 20 years since quitting the patient is not eligible, and the label then has no LDCT part.
  // Only the rationale and the summary say so.
  EXPECT_EQ(d->tierLabel, "6-year lung cancer risk 1.98%");
  EXPECT_TRUE(std::string_view(d->rationale)
                  .ends_with("Current output: 6-year lung cancer risk 1.98%. Not eligible for routine LDCT under "
                             "USPSTF 2021 criteria."));
  EXPECT_EQ(
      summary("LUNG", quitLongAgo),
      "PLCOm2012 6y 1.98% \u00b7 LDCT not eligible \u00b7 35 pack-years \u00b7 former smoker \u00b7 quit ~20y ago");

  // Age 82 is above the band, yet the summary keeps the usual form with "LDCT not eligible". The
  // separate band wording is used for the patient of 45 below.
  EXPECT_EQ(summary("LUNG", patientWith({.age = 82, .smoking = "current", .packYears = 45, .bmi = 24.5})),
            "PLCOm2012 6y 9.60% \u00b7 LDCT not eligible \u00b7 45 pack-years \u00b7 current smoker (structured social "
            "hx)");

  const Patient young = patientWith({.age = 45, .smoking = "current", .packYears = 22, .bmi = 31.5});
  // Below 50 the band text comes first and takes the place of the LDCT verdict; the risk is still
  // computed and shown.
  EXPECT_EQ(summary("LUNG", young),
            "Below USPSTF 50\u201380 band \u00b7 PLCOm2012 6y 0.15% \u00b7 22 pack-years "
            "\u00b7 current smoker (structured social hx)");
  const CalculatorDrilldown* youngDrill = buildDrilldown(site("LUNG"), young, ScreeningStatus::due, 0, arena);
  ASSERT_NE(youngDrill, nullptr);
  EXPECT_EQ(youngDrill->inputs[4].value, "0");  // a current smoker's missing quit time shows as 0

  // The fixture's default status is "never" with no pack-years or quit time, and both missing
  // numbers are shown as "0".
  const Patient never = patientWith({.age = 55});
  const CalculatorDrilldown* nd = buildDrilldown(site("LUNG"), never, ScreeningStatus::unknown, 0, arena);
  ASSERT_NE(nd, nullptr);
  EXPECT_EQ(nd->inputs[2].value, "0");
  EXPECT_EQ(nd->inputs[3].value, "never");
  EXPECT_EQ(nd->inputs[4].value, "0");
  // The model gives no primary value for a never-smoker, but the drill-down still shows a score of
  // 0.
  EXPECT_EQ(nd->numericScore, 0.0);
  EXPECT_EQ(nd->tierLabel, "Not applicable \u2014 PLCOm2012 is for ever-smokers");
  // The note comes from the PLCOm2012 warning, since the LDCT calculator gives none for a
  // never-smoker.
  EXPECT_EQ(nd->percentileNote, "Patient is a never-smoker; model not applicable.");
  EXPECT_TRUE(std::string_view(nd->rationale)
                  .ends_with("Current output: Not applicable \u2014 PLCOm2012 is for ever-smokers. Not eligible \u2014 "
                             "never smoker per USPSTF LDCT criteria."));
  EXPECT_EQ(summary("LUNG", never),
            "PLCOm2012 N/A (never smoker) \u00b7 USPSTF LDCT not eligible \u00b7 never smoker (structured social hx)");
}

}  // namespace
}  // namespace tavrin
