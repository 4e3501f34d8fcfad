/*
 * Pins the breast risk calculators to exact numbers, texts and tiers, then checks how a patient
 * chart feeds them. The first tests call gailBaseline, gailRisk and the two calculator records
 * directly with hand-built inputs. Most of these start from neutralBreast, whose factors are all
 * 1, and override single inputs, so a changed result can be traced to one factor. The chart tests
 * go through calculatorInputs, buildDrilldown and summary instead, which covers the step from
 * patient record to displayed text.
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
using testing::patientWith;
using testing::site;
using testing::womanWithBreastAndLynchHistory;

using testing::warningsOf;

// Menarche at 12, first birth at 25, no relatives, no biopsies: every factor is 1.
CalculatorInputs neutralBreast(double age) {
  CalculatorInputs in;
  in.set("age", InputValue::of(age));
  in.set("ageMenarche", InputValue::of(12));
  in.set("ageFirstBirth", InputValue::of(25));
  // Must be true here: without children the first-birth factor becomes 1.1 whatever the age above
  // says.
  in.set("hasChildren", InputValue::of(true));
  in.set("firstDegreeRelatives", InputValue::of(0));
  in.set("biopsies", InputValue::of(0));
  in.set("atypicalHyperplasia", InputValue::of(false));
  return in;
}

TEST(BreastModelsTest, GailBaselineBuckets) {
  struct Case {
    double age;
    double baseline;
  };
  // Neighbouring ages bracket the steps: 37 still has the first rate and 37.5 the next, and 42 and
  // 42.5 do the same one step later. Ages 20 and 35 share a rate, so the baseline itself has no
  // lower age limit; the calculator applies that.
  const Case cases[] = {
      {20, 0.00088},   {35, 0.00088}, {37, 0.00088}, {37.5, 0.00145}, {38, 0.00145}, {42, 0.00145},
      {42.5, 0.00233}, {47, 0.00233}, {48, 0.00368}, {52, 0.00368},   {53, 0.00566}, {58, 0.0083},
      {63, 0.0117},    {68, 0.0159},  {72, 0.0159},  {73, 0.0208},    {90, 0.0208},
  };
  for (const Case& c : cases) EXPECT_EQ(gailBaseline(c.age), c.baseline) << c.age;
}

TEST(BreastModelsTest, GailRiskFactors) {
  struct Case {
    const char* key;
    InputValue value;
    double factor;
  };
  // Rows on either side of a limit fix where a factor changes, such as first birth at 19, 20 and
  // 30. Fractions and negatives show how counts are matched: 0.5 relatives gives 2.5, since only
  // exactly 1 gives 1.8, while 1.5 biopsies gives 1, being neither 1 nor at least 2.
  const Case cases[] = {
      {"ageMenarche", InputValue::of(11), 1.21},
      {"ageMenarche", InputValue::of(13), 1},
      {"ageMenarche", InputValue::of(14), 0.93},
      {"ageMenarche", InputValue::absent(), 1},   // reads 12
      {"ageMenarche", InputValue::null(), 1.21},  // reads 0
      {"hasChildren", InputValue::of(false), 1.1},
      {"ageFirstBirth", InputValue::absent(), 1.1},
      {"ageFirstBirth", InputValue::null(), 1.1},
      {"ageFirstBirth", InputValue::of("abc"), 0.89},  // present but unreadable: 0
      {"ageFirstBirth", InputValue::of(19), 0.89},
      {"ageFirstBirth", InputValue::of(20), 1},
      {"ageFirstBirth", InputValue::of(30), 1.31},
      {"firstDegreeRelatives", InputValue::of(1), 1.8},
      {"firstDegreeRelatives", InputValue::of(0.5), 2.5},
      {"firstDegreeRelatives", InputValue::of(3), 2.5},
      {"firstDegreeRelatives", InputValue::of(-1), 1},
      {"biopsies", InputValue::of(1), 1.69},
      {"biopsies", InputValue::of(2), 1.7},
      {"biopsies", InputValue::of(1.5), 1},
      {"atypicalHyperplasia", InputValue::of(true), 4.2},
  };
  for (const Case& c : cases) {
    CalculatorInputs in = neutralBreast(50);
    in.set(c.key, c.value);
    // Age 50 has the baseline 0.00368. Exact equality works because the expected value is formed
    // by the same single multiplication.
    EXPECT_EQ(gailRisk(in), 0.00368 * c.factor) << c.key << " " << c.value.number << c.value.text;
  }
  // No children outweighs any first-birth age; atypia outweighs any biopsy count.
  CalculatorInputs in = neutralBreast(50);
  // As text, toFlag accepts only "true" and "1", so "yes" means no children here, while the "1"
  // below does mean atypia. The expected factors are therefore 1.1 and 4.2, not the 1.31 and 1.7
  // that first birth at 35 and three biopsies would give.
  in.set("hasChildren", InputValue::of("yes"));
  in.set("ageFirstBirth", InputValue::of(35));
  in.set("biopsies", InputValue::of(3));
  in.set("atypicalHyperplasia", InputValue::of("1"));
  EXPECT_EQ(gailRisk(in), 0.00368 * (1.1 * 4.2));
  // Factors multiply left to right before the baseline.
  in = neutralBreast(60);
  in.set("ageMenarche", InputValue::of(11));
  in.set("ageFirstBirth", InputValue::of(31));
  in.set("firstDegreeRelatives", InputValue::of(1));
  in.set("biopsies", InputValue::of(1));
  // The parentheses fix the order of rounding, since floating-point products can differ in the
  // last bit when regrouped. The factors multiply to about 4.8219, for a risk near 0.0400.
  EXPECT_EQ(gailRisk(in), 0.0083 * (((1.21 * 1.31) * 1.8) * 1.69));
}

TEST(BreastModelsTest, BcratReferenceCases) {
  struct Case {
    double age;
    double relatives;
    double biopsies;
    const char* percent;
    RiskTier tier;
    double primaryValue;
  };
  // The display has two decimals and primaryValue one. Age 50 with two relatives and one biopsy
  // gives 0.00368 × 2.5 × 1.69 = 0.015548, shown as 1.55% with a primary value of 1.6.
  const Case cases[] = {
      {40, 0, 0, "0.14%", RiskTier::low, 0.1},  // 0.145 as stored lies below the half
      {50, 0, 0, "0.37%", RiskTier::low, 0.4},      {55, 2, 0, "1.42%", RiskTier::low, 1.4},
      {65, 2, 0, "2.93%", RiskTier::moderate, 2.9}, {70, 2, 0, "3.98%", RiskTier::high, 4},
      {50, 2, 1, "1.55%", RiskTier::moderate, 1.6}, {75, 2, 1, "8.79%", RiskTier::high, 8.8},
      {35, 0, 0, "0.09%", RiskTier::low, 0.1},      {90, 0, 0, "2.08%", RiskTier::moderate, 2.1},
  };
  for (const Case& c : cases) {
    CalculatorInputs in = neutralBreast(c.age);
    in.set("firstDegreeRelatives", InputValue::of(c.relatives));
    in.set("biopsies", InputValue::of(c.biopsies));
    const CalculatorResult r = nciBcrat.evaluate(in);
    EXPECT_EQ(r.display,
              std::string("5-year breast cancer risk ") + c.percent + " (Gail-based, white female reference cohort)");
    EXPECT_EQ(r.tier, c.tier) << c.age;
    EXPECT_EQ(r.primaryValue, c.primaryValue) << c.age;
    const std::string_view caveat = "Simplified BCRAT implementation; validate against NCI tool for production.";
    EXPECT_EQ(warningsOf(r), std::vector<std::string_view>{caveat});
    // ASSERT stops the test when the size is wrong, so the indexing below cannot run past the end.
    ASSERT_EQ(r.raw.size(), 2u);
    EXPECT_EQ(r.raw[0].name, "risk5y");
    // The raw entry holds the unrounded risk; only the display and primaryValue are rounded.
    EXPECT_EQ(r.raw[0].number, gailRisk(in));
    EXPECT_EQ(r.rawNumber("age"), c.age);
  }
}

TEST(BreastModelsTest, BcratOutsideAgeRange) {
  // 34 and 90.5 lie just outside the limits, while 35 and 90 are accepted in BcratReferenceCases.
  // Absent, null and unreadable ages end in the same result.
  for (const InputValue age :
       {InputValue::of(34), InputValue::of(90.5), InputValue::absent(), InputValue::null(), InputValue::of("old")}) {
    CalculatorInputs in = neutralBreast(0);
    in.set("age", age);
    const CalculatorResult r = nciBcrat.evaluate(in);
    EXPECT_EQ(r.display, "BCRAT validated for ages ~35\u201390");
    EXPECT_EQ(r.tier, RiskTier::indeterminate);
    EXPECT_EQ(warningsOf(r), std::vector<std::string_view>{"Age outside typical BCRAT range."});
    EXPECT_FALSE(r.primaryValue.has_value());
    ASSERT_EQ(r.raw.size(), 1u);
    EXPECT_EQ(r.raw[0].name, "age");
    // The age is reported as null even when a number such as 34 was given.
    EXPECT_EQ(r.raw[0].kind, RawValue::Kind::null);
  }
}

TEST(BreastModelsTest, TyrerCuzickPlaceholder) {
  struct Case {
    InputValue age;
    InputValue familyBreastCount;
    InputValue bmi;
    double v;
    const char* shown;
    RiskTier tier;
    double primaryValue;
  };
  // The rows fit 12 + 0.25 × age, plus 4 per familyBreastCount and 3 for a bmi above 30: age 45,
  // one relative and bmi 31 give 12 + 11.25 + 4 + 3 = 30.25. Age 100 with two relatives would
  // reach 48 but stops at 45, and age −60 shows that there is no lower limit at 0. Quarters are
  // exact in binary, so 17.25 is a true tie and must round up to 17.3. Ages 31 and 32 bracket the
  // high tier at 20.
  const Case cases[] = {
      {InputValue::of(22), InputValue::of(0), InputValue::of(25), 17.5, "17.5", RiskTier::moderate, 17.5},
      {InputValue::of(23), InputValue::of(0), InputValue::of(25), 17.75, "17.8", RiskTier::moderate, 17.8},
      {InputValue::of(21), InputValue::of(0), InputValue::of(25), 17.25, "17.3", RiskTier::moderate, 17.3},
      {InputValue::of(45), InputValue::of(1), InputValue::of(31), 30.25, "30.3", RiskTier::high, 30.3},
      {InputValue::of(45), InputValue::of(1), InputValue::of(30), 27.25, "27.3", RiskTier::high, 27.3},
      {InputValue::of(32), InputValue::of(0), InputValue::of(25), 20, "20.0", RiskTier::high, 20},
      {InputValue::of(31), InputValue::of(0), InputValue::of(25), 19.75, "19.8", RiskTier::moderate, 19.8},
      {InputValue::of(100), InputValue::of(2), InputValue::of(31), 45, "45.0", RiskTier::high, 45},
      {InputValue::absent(), InputValue::absent(), InputValue::absent(), 12, "12.0", RiskTier::moderate, 12},
      {InputValue::of(-60), InputValue::of(0), InputValue::of(25), -3, "-3.0", RiskTier::moderate, -3},
  };
  for (const Case& c : cases) {
    CalculatorInputs in;
    in.set("age", c.age);
    in.set("familyBreastCount", c.familyBreastCount);
    in.set("bmi", c.bmi);
    const CalculatorResult r = tyrerCuzickIbis.evaluate(in);
    EXPECT_EQ(r.display,
              std::string("Illustrative lifetime risk ~") + c.shown + "% (stub \u2014 license required for IBIS)");
    EXPECT_EQ(r.tier, c.tier) << c.shown;
    EXPECT_EQ(r.primaryValue, c.primaryValue) << c.shown;
    EXPECT_EQ(r.rawNumber("lifetimeRiskPct"), c.v);
    ASSERT_EQ(r.raw.size(), 2u);
    EXPECT_EQ(r.raw[1].name, "licensed");
    EXPECT_EQ(r.raw[1].kind, RawValue::Kind::boolean);
    EXPECT_FALSE(r.raw[1].flag);
    // The outer parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the comma inside the braces.
    EXPECT_EQ(warningsOf(r),
              (std::vector<std::string_view>{"License required for production Tyrer\u2013Cuzick / IBIS integration.",
                                             "Values are deterministic stubs for demo navigation only."}));
  }
}

TEST(BreastModelsTest, CalculatorRecords) {
  EXPECT_EQ(nciBcrat.id, "nci_bcrat");
  EXPECT_EQ(nciBcrat.version, "Gail-2-simplified");
  EXPECT_EQ(nciBcrat.label, "NCI BCRAT (Gail) 5-year risk");
  EXPECT_EQ(nciBcrat.organization, "National Cancer Institute");
  EXPECT_FALSE(nciBcrat.licenseRequired.has_value());
  ASSERT_EQ(nciBcrat.inputsSchema.fields.size(), 4u);
  EXPECT_EQ(nciBcrat.inputsSchema.fields[2].label, "First-degree relatives with breast CA");

  EXPECT_EQ(tyrerCuzickIbis.id, "tyrer_cuzick_ibis");
  EXPECT_EQ(tyrerCuzickIbis.version, "stub-8");
  EXPECT_EQ(tyrerCuzickIbis.label, "Tyrer\u2013Cuzick v8 (IBIS)");
  EXPECT_EQ(tyrerCuzickIbis.organization, "Queen Mary University of London / IBIS");
  // Comparing the optional with true also fails when it is empty, so this checks presence and
  // value at once.
  EXPECT_EQ(tyrerCuzickIbis.licenseRequired, true);
  ASSERT_EQ(tyrerCuzickIbis.inputsSchema.fields.size(), 3u);
  EXPECT_EQ(tyrerCuzickIbis.inputsSchema.fields[2].label, "FH breast/ovarian");
  EXPECT_EQ(tyrerCuzickIbis.inputsSchema.fields[0].required, true);
  // An optional field leaves required unset rather than false, and a plain comparison with false
  // would not show that.
  EXPECT_FALSE(tyrerCuzickIbis.inputsSchema.fields[1].required.has_value());
}

// How the site's calculators read a chart: inputs, drill-down and summary.
class BreastChartTest : public ChartTest {};

TEST_F(BreastChartTest, BreastDrilldownAndSummary) {
  const Patient p = womanWithBreastAndLynchHistory();
  const CalculatorInputs in = *calculatorInputs("BREAST", p);
  // The two calculators use different names for the relative count, and both must carry the same
  // number from the chart.
  EXPECT_EQ(in.get("firstDegreeRelatives").number, 2);
  EXPECT_EQ(in.get("familyBreastCount").number, 2);
  EXPECT_EQ(in.get("biopsies").number, 1);

  const CalculatorDrilldown* d = buildDrilldown(site("BREAST"), p, ScreeningStatus::due, 0, arena);
  ASSERT_NE(d, nullptr);
  // The drill-down is built on the Tyrer–Cuzick result; BCRAT appears only in the percentile note.
  EXPECT_EQ(d->calculatorId, "tyrer_cuzick_ibis");
  EXPECT_EQ(d->licenseRequired, true);
  EXPECT_EQ(d->numericScore, 34.3);
  EXPECT_EQ(d->tierLabel, "Illustrative lifetime risk ~34.3% (stub \u2014 license required for IBIS)");
  EXPECT_EQ(d->percentileNote, "BCRAT: 5-year breast cancer risk 0.98% (Gail-based, white female reference cohort)");
  EXPECT_EQ(d->warnings.size(), 2u);  // the Tyrer–Cuzick warnings stay in their own list
  EXPECT_EQ(summary("BREAST", p),
            "USPSTF biennial screening window \u00b7 TC lifetime ~34.3% \u00b7 BCRAT 5y 0.98% "
            "\u00b7 FH breast CA documented");

  // At 30 the patient is below the BCRAT range but still gets a lifetime value of 12 + 0.25 × 30 =
  // 19.5. The drill-down note then repeats the range message, while the summary shows a dash for
  // the missing percentage.
  const Patient young = patientWith({.age = 30, .sex = 'F', .bmi = 24.5});
  EXPECT_EQ(buildDrilldown(site("BREAST"), young, ScreeningStatus::due, 0, arena)->percentileNote,
            "BCRAT: BCRAT validated for ages ~35\u201390");
  EXPECT_EQ(summary("BREAST", young),
            "USPSTF biennial screening window \u00b7 TC lifetime ~19.5% \u00b7 BCRAT 5y \u2014");

  const Patient male = patientWith({.age = 60});
  // This patient gets neither a drill-down nor a summary; the summary helper shows the missing
  // text as "(null)".
  EXPECT_EQ(buildDrilldown(site("BREAST"), male, ScreeningStatus::due, 0, arena), nullptr);
  EXPECT_EQ(summary("BREAST", male), "(null)");
}

}  // namespace
}  // namespace tavrin
