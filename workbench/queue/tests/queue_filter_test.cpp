/*
 * Runs the row filter over the panel of seed 0 and checks each criterion, then the two views built
 * on filtering. A filter returns pointers into the panel's rows in panel order, while the
 * actionable and shown views put high scores first. Empty text and "all" switch a criterion off,
 * but an unknown status matches no row and an unknown risk tier lets rows through. Expected totals
 * such as 4999 and 441 hold for seed 0 only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/queue/shown_rows.h"

namespace tavrin {
namespace {

class QueueFilterTest : public ::testing::Test {
 protected:
  // The function-local static builds the panel once for all tests here and keeps it alive, so the
  // pointers that filters return stay valid.
  static const Panel& panel() {
    static const PanelPtr p = synthesizePanel(0);
    return *p;
  }
  static RowList filter(const QueueFilter& f) { return filterRows(panel().allRows, f); }
  // The cast to unsigned char matters because tolower has undefined behavior for negative values
  // other than EOF, which a plain char can hold.
  static std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
};

TEST_F(QueueFilterTest, SearchIsTrimmedAndCaseBlind) {
  const RowList found = filter({.q = "  CHEN \t"});
  std::size_t expected = 0;
  // The expected count comes from a plain scan with its own lowercasing, so it does not depend on
  // the filter under test. Each true comparison adds 1.
  for (const QueueRow& row : panel().allRows) expected += lower(row.patientName()).find("chen") != std::string::npos;
  ASSERT_GT(expected, 0u);
  EXPECT_EQ(found.size(), expected);
  for (const QueueRow* row : found) EXPECT_NE(lower(row->patientName()).find("chen"), std::string::npos);

  EXPECT_EQ(filter({.q = "   "}).size(), 4999u);
  // Trimming also covers the no-break space and the line separator, not just ASCII blanks. Nothing
  // is left of the text, so the criterion is off.
  EXPECT_EQ(filter({.q = "\u00a0\u2028"}).size(), 4999u);
}

TEST_F(QueueFilterTest, DigitsMatchRecordNumbersAndIdsAlike) {
  // Digits are looked for anywhere in a record number or a patient id, so one search can find
  // several patients.
  const RowList found = filter({.q = "0042"});
  std::set<std::string> patients;
  for (const QueueRow* row : found) {
    EXPECT_TRUE(row->mrn().find("0042") != std::string_view::npos ||
                row->patientId().find("0042") != std::string_view::npos);
    patients.insert(std::string(row->patientId()));
  }
  EXPECT_TRUE(patients.contains("p-0042"));  // by id and by record number 300042
  EXPECT_TRUE(patients.contains("p-0420"));  // by record number 300420

  const RowList byId = filter({.q = "P-0042"});
  ASSERT_FALSE(byId.empty());
  for (const QueueRow* row : byId) EXPECT_EQ(row->patientId(), "p-0042");
  // "p-" never occurs in a record number, so a search with letters only matches names and ids.
  EXPECT_TRUE(filter({.q = "3000x"}).empty());
}

TEST_F(QueueFilterTest, StatusCriterion) {
  const RowList ordered = filter({.status = "ordered"});
  EXPECT_EQ(ordered.size(), 441u);
  for (const QueueRow* row : ordered) EXPECT_EQ(row->status, ScreeningStatus::ordered);
  // "actionable" is a choice of the shown view, not a status, so the plain filter finds no row for
  // it.
  EXPECT_TRUE(filter({.status = "actionable"}).empty());
  EXPECT_EQ(filter({.status = "all"}).size(), 4999u);
  EXPECT_EQ(filter({.status = ""}).size(), 4999u);
}

TEST_F(QueueFilterTest, DriftAffectedKeepsExactlyTheNamedRows) {
  QueueFilter f{.status = "driftAffected"};
  f.driftAffectedRowIds = std::unordered_set<std::string>{"p-0001-BREAST", "p-0004-LUNG"};
  const RowList found = filter(f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->id, "p-0001-BREAST");  // an "na" row: the status does not matter
  EXPECT_EQ(found[1]->id, "p-0004-LUNG");

  // An empty set and an absent one both keep nothing. Missing drift data therefore never widens
  // the list to the whole panel.
  f.driftAffectedRowIds = std::unordered_set<std::string>{};
  EXPECT_TRUE(filter(f).empty());
  f.driftAffectedRowIds.reset();
  EXPECT_TRUE(filter(f).empty());
}

TEST_F(QueueFilterTest, RiskTierBands) {
  struct Case {
    int score;
    const char* tier;
    bool passes;
  };
  // The bands meet without overlap: critical from 80 up, high from 60 to 79, standard below 60. A
  // score of 79 fails "critical" and passes "high". The unknown tier "urgent" and the empty tier
  // pass any score.
  const Case cases[] = {{80, "critical", true},  {79, "critical", false}, {79, "high", true},
                        {60, "high", true},      {59, "high", false},     {59, "standard", true},
                        {60, "standard", false}, {5, "urgent", true},     {98, "", true}};
  for (const Case& c : cases) EXPECT_EQ(matchesRiskTier(c.score, c.tier), c.passes) << c.score << " " << c.tier;

  const RowList critical = filter({.riskTier = "critical"});
  EXPECT_EQ(critical.size(), 1039u);  // exactly the overdue rows
  for (const QueueRow* row : critical) EXPECT_EQ(row->status, ScreeningStatus::overdue);
  EXPECT_EQ(filter({.riskTier = "urgent"}).size(), 4999u);
}

TEST_F(QueueFilterTest, DepartmentSiteAndGrade) {
  for (const QueueRow* row : filter({.dept = "Family Medicine"})) EXPECT_EQ(row->department(), "Family Medicine");
  EXPECT_TRUE(filter({.dept = "Oncology"}).empty());

  const RowList lung = filter({.site = "LUNG"});
  ASSERT_FALSE(lung.empty());
  for (const QueueRow* row : lung) EXPECT_EQ(row->siteCode(), "LUNG");

  const RowList graded = filter({.uspstfGradeABOnly = true});
  ASSERT_FALSE(graded.empty());
  const std::set<std::string_view> abSites{"BREAST", "LUNG", "CRC", "CERVICAL"};
  std::set<std::string_view> seen;
  for (const QueueRow* row : graded) seen.insert(row->siteCode());
  // Equality of the sets checks both ways: no other site slips in, and each of the four graded
  // sites has at least one row.
  EXPECT_EQ(seen, abSites);
}

TEST_F(QueueFilterTest, NoCriterionKeepsEverythingInOrder) {
  EXPECT_TRUE(filterRows(std::span<const QueueRow>{}, {.q = "x"}).empty());
  const RowList all = filter({.q = "", .status = "all", .site = "all"});
  ASSERT_EQ(all.size(), 4999u);
  // Comparing addresses shows that the filter returns the panel's own rows, in their order, with
  // none dropped or doubled.
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], &panel().allRows[i]);
}

TEST_F(QueueFilterTest, ActionableViewMatchesThePanelOrder) {
  const RowList made = actionableView(panel().allRows, {});
  EXPECT_EQ(made, panel().actionableRows);
  const RowList ready =
      actionableView(panel().allRows, {.site = "CRC"}, std::span<const QueueRow* const>(panel().actionableRows));
  for (const QueueRow* row : ready) EXPECT_EQ(row->siteCode(), "CRC");
  // An empty ready-made list counts as given: the view stays empty instead of being worked out
  // again from all rows, which would give 3602.
  EXPECT_TRUE(actionableView(panel().allRows, {}, std::span<const QueueRow* const>{}).empty());
}

TEST_F(QueueFilterTest, ShownRowsFollowTheStatusChoice) {
  const RowList actionable = shownRows(panel(), "", "actionable", "all");
  EXPECT_EQ(actionable, panel().actionableRows);
  EXPECT_EQ(shownRows(panel(), "", "all", "all").size(), 4999u);

  const RowList satisfied = shownRows(panel(), "", "satisfied", "all");
  ASSERT_EQ(satisfied.size(), 694u);
  for (std::size_t i = 1; i < satisfied.size(); ++i) {
    ASSERT_GE(satisfied[i - 1]->priorityScore, satisfied[i]->priorityScore);
    if (satisfied[i - 1]->priorityScore == satisfied[i]->priorityScore) {
      // Rows lie in one vector, so a lower address means an earlier panel position. Equal scores
      // must keep that order.
      ASSERT_LT(satisfied[i - 1], satisfied[i]);
    }
  }
  EXPECT_TRUE(shownRows(panel(), "nobody", "all", "all").empty());
}

}  // namespace
}  // namespace tavrin
