/*
 * Covers the rules that sit between the models and the chart view: which rows get a drill-down,
 * how chart text is matched, and how a rationale is put together. Rows are filtered by status and
 * by site, and a site without calculators gives neither a drill-down nor a summary. The rationale
 * test goes by calculator id alone and needs no chart.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chart_fixtures.h"
#include "tavrin/risk/chart_calculators.h"

namespace tavrin {
namespace {

using testing::ChartTest;
using testing::patientWith;
using testing::site;

class ChartCalculatorsTest : public ChartTest {};

TEST_F(ChartCalculatorsTest, OnlyActionableRowsOfCalculatorSitesGetDrilldowns) {
  const Patient p = patientWith({.age = 60, .sex = 'F', .smoking = "current", .packYears = 30});
  // LUNG has calculators and this chart gives a full smoking history, so the status alone must
  // suppress the drill-down.
  for (ScreeningStatus s : {ScreeningStatus::satisfied, ScreeningStatus::na})
    EXPECT_EQ(buildDrilldown(site("LUNG"), p, s, 0, arena), nullptr);
  EXPECT_EQ(buildDrilldown(site("CERVICAL"), p, ScreeningStatus::due, 0, arena), nullptr);
  EXPECT_EQ(summary("CERVICAL", p), "(null)");
  // The pattern is lower case and the text upper case, so matching has to ignore case and accept a
  // hit inside a longer string.
  EXPECT_TRUE(matchesPattern("LUNG CANCER \u2014 parent", {"lung"}));
  EXPECT_FALSE(matchesPattern("Colorectal", {"lung", "breast"}));
}

// Secondary calculators never get a drill-down, so only this pins their openings.
TEST(CalculatorRationaleTest, EachCalculatorOpensWithItsOwnText) {
  struct Case {
    std::string_view id;
    std::string_view opening;
  };
  const Case cases[] = {
      {"plcom2012",
       "PLCOm2012 6-year probability informs LDCT counseling intensity alongside USPSTF eligibility. Current output: "},
      {"uspstf_ldct_eligibility", "USPSTF Grade B criteria are rule-based (age, pack-years, quit time). "},
      {"tyrer_cuzick_ibis",
       "Lifetime breast cancer risk models guide supplemental MRI discussions in high-risk programs. "},
      {"nci_bcrat", "Gail-based 5-year absolute risk supports shared decision for screening intensity. "},
      {"premm5", "Lynch syndrome testing pathways often use PREMM5 probability thresholds. "},
      {"fib4", "FIB-4 is used to stratify fibrosis and HCC surveillance in viral hepatitis / cirrhosis cohorts. "},
      {"qskin", ""},  // not a registered calculator
  };
  // The opening carries its own trailing space and the function adds the final full stop, so an
  // unknown id leaves just "Shown result.".
  for (const Case& c : cases)
    EXPECT_EQ(calculatorRationale(c.id, "Shown result"), std::string(c.opening) + "Shown result.") << c.id;
}

}  // namespace
}  // namespace tavrin
