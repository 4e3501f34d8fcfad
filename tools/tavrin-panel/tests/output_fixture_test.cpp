#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "panel_fingerprint.h"

namespace tavrin {
namespace {

std::string readFixture(std::uint32_t seed) {
  std::ifstream in(std::string(TAVRIN_FIXTURE_DIR) + "/seed-" + std::to_string(seed) + ".fingerprint");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class OutputFixtureTest : public ::testing::TestWithParam<std::uint32_t> {};

// Every row, patient and field of the output as when its rows were checked
// against the worked examples. A failure names the rows and fields that changed.
TEST_P(OutputFixtureTest, PanelAndPatientsAreUnchanged) {
  const Fingerprint expected = parseFingerprint(readFixture(GetParam()));
  ASSERT_GT(expected.size(), 6000u) << "fixture missing or cut short";
  const Fingerprint actual = panelFingerprint(GetParam());
  EXPECT_TRUE(expected == actual) << describeChanges(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OutputFixtureTest, ::testing::Values(0u, 1000000000u));

TEST(OutputFixtureTest, ChangesAreNamedByRowAndField) {
  Fingerprint before{{"row p-0001-LUNG", "a"},
                     {"row p-0002-CRC", "b"},
                     {"row field riskContext", "c"},
                     {"row field whyDue.narrative", "d"}};
  Fingerprint after = before;
  after["row p-0002-CRC"] = "x";
  after["row field whyDue.narrative"] = "y";
  after.erase("row p-0001-LUNG");
  EXPECT_EQ(describeChanges(before, after),
            "changed row (1): p-0002-CRC\nchanged row field (1): whyDue.narrative\nmissing row (1): p-0001-LUNG\n");
}

}  // namespace
}  // namespace tavrin
