/*
 * Checks the table that ties screening sites to their calculators: first its contents and order,
 * then lookup by site code, then a run of each record on a real chart. Lookup is tested both ways,
 * so a record must be found under its own code and a site outside the table must give null. The
 * chart test at the end carries the table through to drill-downs and summaries, which catches a
 * record that looks complete but yields no output.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "chart_fixtures.h"
#include "tavrin/risk/calculator_registry.h"

namespace tavrin {
namespace {

using testing::ChartTest;
using testing::patientWith;
using testing::site;

TEST(CalculatorRegistryTest, ListsTheFourSitesInOrderWithTheirCalculators) {
  struct Expected {
    std::string_view siteCode;
    std::string_view primary;
    std::string_view secondary;  // empty: none
  };
  const Expected expected[] = {
      {"LUNG", "plcom2012", "uspstf_ldct_eligibility"},
      {"BREAST", "tyrer_cuzick_ibis", "nci_bcrat"},
      {"CRC", "premm5", ""},
      {"LIVER", "fib4", ""},
  };
  // The loop indexes expected by registry position, so a size mismatch must stop the test before a
  // longer registry reads past the array.
  ASSERT_EQ(calculatorRegistry.size(), std::size(expected));
  for (std::size_t i = 0; i < calculatorRegistry.size(); ++i) {
    const SiteCalculators& record = calculatorRegistry[i];
    EXPECT_EQ(record.siteCode, expected[i].siteCode) << i;
    ASSERT_NE(record.primary, nullptr) << record.siteCode;
    EXPECT_EQ(record.primary->id, expected[i].primary) << record.siteCode;
    // A record without a secondary compares as an empty id, which matches the CRC and LIVER rows.
    EXPECT_EQ(record.secondary ? record.secondary->id : "", expected[i].secondary) << record.siteCode;
  }
}

TEST(CalculatorRegistryTest, EveryRecordIsComplete) {
  for (const SiteCalculators& record : calculatorRegistry) {
    SCOPED_TRACE(record.siteCode);
    // The fixtures' site() casts this index to an unsigned subscript, so a negative value would
    // land far outside siteRegistry.
    EXPECT_GE(siteIndexOf(record.siteCode), 0);
    // Addresses are compared, so lookup must return the registry's own element and the loop must
    // bind by reference.
    EXPECT_EQ(calculatorsFor(record.siteCode), &record);
    EXPECT_NE(record.chartInputs, nullptr);
    EXPECT_NE(record.summary, nullptr);
    for (const Calculator* calculator : {record.primary, record.secondary}) {
      if (!calculator) continue;
      EXPECT_NE(calculator->evaluate, nullptr) << calculator->id;
      EXPECT_FALSE(calculator->rationaleOpening.empty()) << calculator->id;
      EXPECT_FALSE(calculator->inputsSchema.fields.empty()) << calculator->id;
    }
  }
}

TEST(CalculatorRegistryTest, OtherSitesHaveNoRecord) {
  int found = 0;
  for (const ScreeningSite& s : siteRegistry)
    if (calculatorsFor(s.code)) ++found;
  // Counting hits over siteRegistry shows that no site beyond the registered ones resolves to a
  // record.
  EXPECT_EQ(found, static_cast<int>(calculatorRegistry.size()));
  EXPECT_EQ(calculatorsFor("CERVICAL"), nullptr);
  EXPECT_EQ(calculatorsFor("lung"), nullptr);  // codes are compared exactly
}

// A female former smoker whose chart gives every site's inputs.
class CalculatorRegistryChartTest : public ChartTest {};

TEST_F(CalculatorRegistryChartTest, EveryRecordGivesItsPrimaryDrilldownAndASummary) {
  const Patient p = patientWith({.age = 62,
                                 .sex = 'F',
                                 .smoking = "former",
                                 .packYears = 25,
                                 .yearsSinceQuit = 5,
                                 .labs = HepaticLabs{40, 25, 200}});
  for (const SiteCalculators& record : calculatorRegistry) {
    SCOPED_TRACE(record.siteCode);
    ASSERT_TRUE(record.chartInputs(p).has_value());
    const CalculatorDrilldown* drill = buildDrilldown(site(record.siteCode), p, ScreeningStatus::due, 0, arena);
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->calculatorId, record.primary->id);
    EXPECT_TRUE(std::string_view(drill->rationale).starts_with(record.primary->rationaleOpening));
    EXPECT_NE(summary(record.siteCode, p), "(null)");
  }
}

}  // namespace
}  // namespace tavrin
