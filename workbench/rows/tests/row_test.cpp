/*
 * Checks how patients' screening rows are built, working from small parts up to whole panels. Site
 * selection, status assignment and the date and score helpers are tested directly. Fixed example
 * rows then pin the values of single patients, and the panel tests hold all rows of a seed to the
 * same rules. Whole panels come from panelOf, which caches them by seed, so tests in one process
 * share them read-only. The helper tests look for a random stream whose next draws have chosen
 * values, then check both the result and how far the stream advanced.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "stream_fixtures.h"
#include "tavrin/risk/chart_calculators.h"
#include "tavrin/rows/row_synthesis.h"

namespace tavrin {
namespace {

using testing::siteFor;
using testing::stateAfter;
using testing::streamWhere;

using testing::dateOf;

// Keeps the selection order, so a comparison checks positions as well as membership, and a
// mismatch prints codes instead of pointers.
std::vector<std::string_view> codesOf(const InlineList<const ScreeningSite*, siteCount>& sites) {
  std::vector<std::string_view> out;
  for (const ScreeningSite* s : sites) out.push_back(s->code);
  return out;
}

// Holds the rows of one whole panel together with the arena they were built with. Members are
// destroyed in reverse order, so the arena outlives the rows; keep it declared before them.
struct RowPanel {
  std::uint32_t seed;
  TextArena arena;
  std::vector<QueueRow> rows;
  explicit RowPanel(std::uint32_t s) : seed(s) {
    // Patient i has 4 + i % 3 rows, so 1000 patients give 333 × (4 + 5 + 6) + 4 = 4999.
    rows.reserve(4999);
    // patientRows appends, so the rows end up grouped by patient in index order.
    for (int i = 0; i < panelSize; ++i) patientRows(i, seed, arena, rows);
  }
};

// Builds the panel on the first request for a seed and returns the same object afterwards. The map
// owns the panels until the program exits, and adding a seed does not move existing ones, so
// returned references stay valid.
const RowPanel& panelOf(std::uint32_t seed) {
  static std::map<std::uint32_t, std::unique_ptr<RowPanel>> panels;
  // Indexing inserts an empty pointer for a new seed, which the next line fills. If the
  // constructor throws, the slot stays empty and a later call tries again.
  auto& slot = panels[seed];
  if (!slot) slot = std::make_unique<RowPanel>(seed);
  return *slot;
}

// For index 0 and seed 0 the entries are 17k mod 23, that is 0, 17, 11 and 5.
TEST(SelectSitesTest, KnownSelections) {
  EXPECT_EQ(codesOf(selectSites(0, 4, 0)), (std::vector<std::string_view>{"BREAST", "LEUKEMIA", "GASTRIC", "SKIN"}));
  // i × 31 + a × 17 + seed × 13 passes 2^32 here; a 32-bit sum would pick
  // LEUKEMIA, GASTRIC, SKIN, MESOTHELIOMA instead.
  EXPECT_EQ(codesOf(selectSites(0, 4, 1000000000)),
            (std::vector<std::string_view>{"ORAL", "LUNG", "LYMPHOMA", "THYROID"}));
}

// With at most six sites no entry repeats, so the k-th site is entry (i × 31 + seed × 13 + 17k) mod 23.
// The seeds straddle 330382099, above which the sum no longer fits in 32 bits.
TEST(SelectSitesTest, KthSiteFollowsTheExactIndexFormula) {
  for (std::uint32_t seed : {0u, 1u, 330382099u, 330382100u, 999999999u, 1000000000u}) {
    for (int i : {0, 1, 2, 22, 23, 500, 998, 999}) {
      const int count = 4 + i % 3;
      const auto sites = selectSites(i, count, seed);
      ASSERT_EQ(sites.size(), static_cast<std::size_t>(count));
      for (int k = 0; k < count; ++k) {
        // The casts come before the multiplications so that the test's own sum is exact in 64
        // bits. Index 22, seed 1, k 2 gives 682 + 13 + 34 = 729, and 729 mod 23 = 16.
        const std::uint64_t expected = (std::uint64_t(i) * 31 + std::uint64_t(seed) * 13 + 17u * k) % 23;
        // Compares addresses: the selection must point at the registry's own entries, not at equal
        // copies.
        EXPECT_EQ(sites[k], &siteRegistry[expected]) << "seed " << seed << " index " << i << " k " << k;
      }
    }
  }
}

// Asks for 40 sites, more than the registry holds. The set of codes shows that the capped list
// contains distinct sites, which its size alone would not.
TEST(SelectSitesTest, CountIsCappedAtTheRegistrySize) {
  const auto all = selectSites(7, 40, 3);
  ASSERT_EQ(all.size(), siteCount);
  std::set<std::string_view> codes;
  for (const ScreeningSite* s : all) codes.insert(s->code);
  EXPECT_EQ(codes.size(), siteCount);
  EXPECT_TRUE(selectSites(7, 0, 3).empty());
}

// The arguments are seed, patient index, position and sex. synthesizeRow takes the index first and
// the seed after the site, so the two calls are easy to mix up.
TEST(AssignStatusTest, LowDrawIsNaForMenAndSatisfiedForWomen) {
  // p-0001-SKIN: the status draw 0.0031937… is below 0.04.
  EXPECT_EQ(assignStatus(0, 0, 3, 'M'), ScreeningStatus::na);
  EXPECT_EQ(assignStatus(0, 0, 3, 'F'), ScreeningStatus::satisfied);

  // Position runs to 5 because a patient has at most six rows. The two sexes may differ only on a
  // low draw; for a woman, na can come only from the site's sex rule, which assignStatus does not
  // see.
  int lowDraws = 0;
  for (int i = 0; i < panelSize; ++i) {
    for (int p = 0; p < 6; ++p) {
      const ScreeningStatus f = assignStatus(0, i, p, 'F');
      const ScreeningStatus m = assignStatus(0, i, p, 'M');
      EXPECT_NE(f, ScreeningStatus::na);
      if (m == ScreeningStatus::na) {
        ++lowDraws;
        EXPECT_EQ(f, ScreeningStatus::satisfied);
      } else {
        EXPECT_EQ(f, m);
      }
    }
  }
  // Without a low draw in the panel, the loop would have compared only equal statuses.
  EXPECT_GT(lowDraws, 0);
}

// The status comes from the row's position; the site only matters through the sex rule.
TEST(AssignStatusTest, StatusDependsOnPositionNotSite) {
  TextArena arena;
  for (int p = 0; p < 6; ++p) {
    // Patient 0 is a man, so 'M' matches the sex that synthesizeRow finds for index 0, and OVARIAN
    // below is excluded whatever the draw gave.
    const ScreeningStatus expected = assignStatus(0, 0, p, 'M');
    for (std::string_view code : {"LUNG", "SKIN", "ORAL", "MESOTHELIOMA"})
      EXPECT_EQ(synthesizeRow(0, p, siteFor(code), 0, arena).status, expected) << code << " at " << p;
    EXPECT_EQ(synthesizeRow(0, p, siteFor("OVARIAN"), 0, arena).status, ScreeningStatus::na);
  }
}

// Expected values for one row, found by patient index and by position within that patient's rows.
// The markers for unchecked fields let a case pin only some values.
struct ExampleRow {
  int index;
  int position;
  std::string_view id;
  ScreeningStatus status;
  const char* lastEncounter;   // nullptr: not checked
  const char* lastEvidenceOn;  // "null" for no date; nullptr: not checked
  const char* dueBy;
  int priorityScore;  // -1: not checked
  int evidenceCount;  // -1: not checked
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExampleRow. Without it, a failing case would be shown as raw bytes.
void PrintTo(const ExampleRow& e, std::ostream* os) { *os << e.id; }

class ExampleRowTest : public ::testing::TestWithParam<ExampleRow> {};

TEST_P(ExampleRowTest, SeedZero) {
  const ExampleRow& e = GetParam();
  TextArena arena;
  std::vector<QueueRow> rows;
  patientRows(e.index, 0, arena, rows);
  // Stops the test before the indexing below could read past the end.
  ASSERT_GT(rows.size(), static_cast<std::size_t>(e.position));
  const QueueRow& row = rows[static_cast<std::size_t>(e.position)];
  EXPECT_EQ(row.id, e.id);
  // Compares the texts so that a failure names the statuses.
  EXPECT_EQ(statusText(row.status), statusText(e.status));
  if (e.lastEncounter) {
    EXPECT_EQ(dateOf(row.lastEncounter), e.lastEncounter);
  }
  if (e.lastEvidenceOn) {
    EXPECT_EQ(dateOf(row.lastEvidenceOn), e.lastEvidenceOn);
  }
  if (e.dueBy) {
    EXPECT_EQ(dateOf(row.dueBy), e.dueBy);
  }
  if (e.priorityScore >= 0) {
    EXPECT_EQ(int{row.priorityScore}, e.priorityScore);
  }
  if (e.evidenceCount >= 0) {
    EXPECT_EQ(row.evidenceSources().size(), static_cast<std::size_t>(e.evidenceCount));
  }

  // Building the row on its own, with the patient synthesised anew, gives the same values.
  const QueueRow alone = synthesizeRow(e.index, e.position, *row.site, 0, arena);
  EXPECT_EQ(alone.id, row.id);
  EXPECT_EQ(alone.status, row.status);
  EXPECT_EQ(dateOf(alone.lastEncounter), dateOf(row.lastEncounter));
  EXPECT_EQ(dateOf(alone.lastEvidenceOn), dateOf(row.lastEvidenceOn));
  EXPECT_EQ(dateOf(alone.dueBy), dateOf(row.dueBy));
  EXPECT_EQ(int{alone.priorityScore}, int{row.priorityScore});
  EXPECT_EQ(alone.riskContext(), row.riskContext());
}

using S = ScreeningStatus;
// Scores are the status base plus a jitter of 0 to 8: the na row's 9 is 5 + 4, the due row's 76 is
// 70 + 6, and the satisfied row's 18 is 10 + 8, the top of its range. p-0001-SKIN is na through
// the low draw of a male patient.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExampleRowTest,
    ::testing::Values(ExampleRow{0, 0, "p-0001-BREAST", S::na, "2025-08-11", "null", "null", 9, 3},
                      ExampleRow{0, 1, "p-0001-LEUKEMIA", S::due, nullptr, nullptr, "2026-05-23", 76, -1},
                      ExampleRow{0, 2, "p-0001-GASTRIC", S::due, nullptr, "2023-08-07", "2026-09-30", 71, -1},
                      ExampleRow{0, 3, "p-0001-SKIN", S::na, nullptr, nullptr, "null", -1, 1},
                      ExampleRow{3, 0, "p-0004-LUNG", S::due, "2025-01-21", "null", "2026-09-12", 72, 3},
                      ExampleRow{5, 2, "p-0006-SKIN", S::due, nullptr, "2023-04-19", "2026-08-19", 76, -1},
                      ExampleRow{2, 0, "p-0003-HNSCC", S::satisfied, nullptr, "2024-03-12", "null", 18, -1}));

TEST(RowTest, CopiesPatientAndSiteFields) {
  TextArena arena;
  std::vector<QueueRow> rows;
  patientRows(0, 0, arena, rows);
  // Patient 0 gets 4 + 0 % 3 = 4 rows; the assertion guards the fixed indices below.
  ASSERT_EQ(rows.size(), 4u);
  const QueueRow& breast = rows[0];
  EXPECT_EQ(breast.patientId(), "p-0001");
  EXPECT_EQ(breast.patientName(), "Rivera, Ana");
  EXPECT_EQ(breast.mrn(), "300001");
  EXPECT_EQ(breast.age, 79);
  EXPECT_EQ(breast.sex, 'M');
  EXPECT_EQ(breast.siteCode(), "BREAST");
  EXPECT_EQ(breast.siteLabel(), "Breast cancer (screening)");
  EXPECT_EQ(breast.department(), "Primary Care");
  EXPECT_EQ(breast.pcpName(), "Dr. Tessa Marlow");
  EXPECT_EQ(breast.uspstfGrade(), "B");
  EXPECT_EQ(breast.uspstfYear(), 2024);
  // Text is compared byte for byte, so the dashes written as escapes matter: a plain hyphen in
  // their place would fail.
  EXPECT_EQ(breast.calculatorName(), "Tyrer\u2013Cuzick (IBIS) breast cancer risk model v8");
  EXPECT_EQ(breast.calculatorOrganization(), "Queen Mary University of London / IBIS");
  EXPECT_EQ(breast.guidelineRef(),
            "USPSTF Grade B (2024) \u2014 Biennial screening mammography for women 40\u201374; risk-tier pathways "
            "for ages 35\u201339 when modeled lifetime risk warrants.");

  // A site without a grade must give empty optionals, not an empty text or a zero year.
  const QueueRow& leukemia = rows[1];
  EXPECT_FALSE(leukemia.uspstfGrade().has_value());
  EXPECT_FALSE(leukemia.uspstfYear().has_value());
  EXPECT_FALSE(leukemia.calculatorUrl().has_value());
  EXPECT_EQ(leukemia.guidelineRef(), "No population\u2011based screening test");

  std::vector<QueueRow> later;
  // Index 13 is past the end of both the department and the clinician list, so it shows that each
  // wraps by its own length.
  patientRows(13, 0, arena, later);
  ASSERT_EQ(later.size(), 5u);
  EXPECT_EQ(later[0].department(), "Community Clinic");  // entry 13 mod 5 = 3
  EXPECT_EQ(later[0].pcpName(), "Dr. Grant Whitby");     // entry 13 mod 7 = 6
}

// Checks both directions: a drilldown is present when the status is actionable, the site has
// calculators and the row is not a man's breast row, and absent otherwise. The 40 patients give 13
// × 15 + 4 = 199 rows.
TEST(RowTest, ActionableRowsOfCalculatorSitesCarryDrilldowns) {
  TextArena arena;
  std::vector<QueueRow> rows;
  for (int i = 0; i < 40; ++i) patientRows(i, 0, arena, rows);
  int checked = 0;
  for (const QueueRow& row : rows) {
    const bool calculatorSite = calculatorsFor(row.siteCode()) != nullptr;
    const bool femaleOrNotBreast = row.siteCode() != "BREAST" || row.sex == 'F';
    EXPECT_EQ(row.calculatorDrilldown() != nullptr, isActionable(row.status) && calculatorSite && femaleOrNotBreast)
        << row.id;
    if (row.calculatorDrilldown()) ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Pins the whole distribution for seed 0, so a change in the order or number of draws is likely to
// show here. The six counts add up to 4999, and an unexpected status text would add a key and
// break the equality.
TEST(RowTest, SeedZeroStatusTotals) {
  const RowPanel& panel = panelOf(0);
  ASSERT_EQ(panel.rows.size(), 4999u);
  std::map<std::string_view, int> counts;
  for (const QueueRow& row : panel.rows) ++counts[statusText(row.status)];
  EXPECT_EQ(
      counts,
      (std::map<std::string_view, int>{
          {"due", 1423}, {"overdue", 1039}, {"unknown", 699}, {"ordered", 441}, {"satisfied", 694}, {"na", 703}}));
}

// Inclusive bounds of the priority score for one status.
struct ScoreRange {
  int low;
  int high;
};

class PanelRowsTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(PanelRowsTest, RowsKeepTheirStatusRules) {
  const RowPanel& panel = panelOf(GetParam());
  ASSERT_EQ(panel.rows.size(), 4999u);
  // Each range is a base plus 0 to 8. Some overlap, as unknown and ordered do from 55 to 58, so a
  // score alone does not identify the status.
  const std::map<ScreeningStatus, ScoreRange> scores{{S::overdue, {90, 98}},   {S::due, {70, 78}},
                                                     {S::unknown, {55, 63}},   {S::ordered, {50, 58}},
                                                     {S::satisfied, {10, 18}}, {S::na, {5, 13}}};

  std::set<std::string_view> ids;
  std::map<int, int> rowsPerPatient;
  std::map<ScreeningStatus, std::set<int>> seenScores;
  int sexExcluded = 0;
  for (const QueueRow& row : panel.rows) {
    SCOPED_TRACE(row.id);
    // insert reports false in second when the id is already in the set.
    EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id";
    EXPECT_EQ(row.id, std::string(row.patientId()) + "-" + std::string(row.siteCode()));
    ++rowsPerPatient[row.patientIndex];

    const ScoreRange range = scores.at(row.status);
    EXPECT_GE(row.priorityScore, range.low);
    EXPECT_LE(row.priorityScore, range.high);
    seenScores[row.status].insert(row.priorityScore);

    const std::string encounter = dateOf(row.lastEncounter);
    // Dates are compared as text, which matches calendar order because year, month and day have
    // fixed widths. A "null" sorts after the digits, so it would fail the upper bound.
    EXPECT_GE(encounter, "2025-01-03");
    EXPECT_LE(encounter, "2025-11-27");

    const std::string due = dateOf(row.dueBy);
    const std::string evidence = dateOf(row.lastEvidenceOn);
    // Overdue is actionable too, so it must be tested first; its dates lie in the past range,
    // while due, unknown and ordered share the later one.
    if (row.status == S::overdue) {
      EXPECT_GE(due, "2025-03-27");
      EXPECT_LE(due, "2026-04-30");
    } else if (isActionable(row.status)) {
      EXPECT_GE(due, "2026-05-21");
      EXPECT_LE(due, "2026-11-16");
    } else {
      EXPECT_EQ(due, "null");
    }
    if (row.status == S::satisfied) EXPECT_TRUE(evidence.starts_with("2024-")) << evidence;
    else EXPECT_TRUE(evidence == "null" || evidence.starts_with("2023-")) << evidence;

    EXPECT_EQ(row.whyDue() != nullptr, isActionable(row.status));
    EXPECT_EQ(row.naRegistryReason.has_value(), row.status == S::na);
    // Only one direction is checked here, since an actionable row may still lack a drilldown
    // because of its site or sex.
    if (!isActionable(row.status)) {
      EXPECT_EQ(row.calculatorDrilldown(), nullptr);
    }
    EXPECT_GE(row.evidenceSources().size(), 1u);

    // The sex rule overrides the drawn status, so an excluded row must be na whatever its position
    // drew.
    if (isSexExcluded(*row.site, row.sex)) {
      ++sexExcluded;
      EXPECT_EQ(row.status, S::na);
    }
  }
  EXPECT_GT(sexExcluded, 0);
  EXPECT_EQ(rowsPerPatient.size(), static_cast<std::size_t>(panelSize));
  for (const auto& [index, count] : rowsPerPatient) EXPECT_EQ(count, 4 + index % 3) << index;
  // Each status reaches both ends of its jitter.
  for (const auto& [status, seen] : seenScores) {
    // The set is sorted, so its first and last elements are the lowest and highest scores seen.
    EXPECT_EQ(*seen.begin(), scores.at(status).low) << statusText(status);
    EXPECT_EQ(*seen.rbegin(), scores.at(status).high) << statusText(status);
  }
}

// The largest seed takes the site index sum past 32 bits, so whole panels are covered there too.
INSTANTIATE_TEST_SUITE_P(Seeds, PanelRowsTest, ::testing::Values(0u, 12345u, 1000000000u));

// Overdue dates count back from 2026-04-30 and the other actionable ones forward from 2026-05-21.
// A draw below 400 ends at 399 and one below 180 at 179, which gives the outer dates. Draws 119
// and 120 straddle the new year: 120 days before 2026-04-30 is 2025-12-31.
TEST(RowHelpersTest, DueByCountsWholeDaysFromMidMay2026) {
  struct Case {
    ScreeningStatus status;
    std::uint32_t range;
    int value;
    const char* expected;
  };
  const std::vector<Case> cases{{S::overdue, 400, 0, "2026-04-30"},   {S::overdue, 400, 399, "2025-03-27"},
                                {S::overdue, 400, 120, "2025-12-31"}, {S::overdue, 400, 119, "2026-01-01"},
                                {S::due, 180, 0, "2026-05-21"},       {S::due, 180, 179, "2026-11-16"},
                                {S::unknown, 180, 11, "2026-06-01"},  {S::ordered, 180, 179, "2026-11-16"}};
  for (const Case& c : cases) {
    RandomStream r = streamWhere([&](RandomStream& s) { return s.nextBelow(c.range) == c.value; });
    // Taken before the call, because dueByDate advances the stream. The count matters as much as
    // the date: one draw more or less would shift whatever is read from the stream next.
    const std::uint32_t afterOne = stateAfter(r, 1);
    EXPECT_EQ(dateOf(dueByDate(r, c.status)), c.expected) << statusText(c.status) << " " << c.value;
    EXPECT_EQ(r.state(), afterOne);
  }
  // Statuses without a due date must leave the stream untouched.
  for (ScreeningStatus s : {S::satisfied, S::na}) {
    RandomStream r = seededRandom(0, 1);
    const std::uint32_t before = r.state();
    EXPECT_TRUE(dueByDate(r, s).isNull());
    EXPECT_EQ(r.state(), before) << "no draw for " << statusText(s);
  }
}

TEST(RowHelpersTest, LastEvidenceDateDrawsByBranch) {
  // Satisfied: two draws, always a 2024 date.
  RandomStream satisfied = streamWhere([](RandomStream& s) { return s.nextBelow(6) == 5 && s.nextBelow(20) == 19; });
  // The search condition runs left to right, so it makes its draws in the order lastEvidenceDate
  // does. It picks the highest value of both, 5 and 19.
  std::uint32_t expected = stateAfter(satisfied, 2);
  EXPECT_EQ(dateOf(lastEvidenceDate(satisfied, S::satisfied)), "2024-07-23");
  EXPECT_EQ(satisfied.state(), expected);

  // Other statuses: a gate above 0.5 gives null after one draw.
  RandomStream closed = streamWhere([](RandomStream& s) { return s.next() > 0.5; });
  expected = stateAfter(closed, 1);
  EXPECT_TRUE(lastEvidenceDate(closed, S::due).isNull());
  EXPECT_EQ(closed.state(), expected);

  // A gate not above 0.5 gives a 2023 date after three draws.
  RandomStream open =
      streamWhere([](RandomStream& s) { return s.next() <= 0.5 && s.nextBelow(8) == 0 && s.nextBelow(20) == 0; });
  // The gate counts as the first draw. This case uses the lowest value of the other two and the
  // status na, showing that a row that is not due can still have an evidence date.
  expected = stateAfter(open, 3);
  EXPECT_EQ(dateOf(lastEvidenceDate(open, S::na)), "2023-03-05");
  EXPECT_EQ(open.state(), expected);
}

TEST(RowHelpersTest, PriorityIsBasePlusOneJitterDraw) {
  const std::map<ScreeningStatus, int> base{{S::overdue, 90}, {S::due, 70},       {S::unknown, 55},
                                            {S::ordered, 50}, {S::satisfied, 10}, {S::na, 5}};
  // The ends of a draw below 9; overdue, for instance, must give 90 and 98.
  for (int jitter : {0, 8}) {
    for (const auto& [status, score] : base) {
      RandomStream r = streamWhere([&](RandomStream& s) { return s.nextBelow(9) == jitter; });
      const std::uint32_t expected = stateAfter(r, 1);
      EXPECT_EQ(scorePriority(r, status), score + jitter) << statusText(status);
      EXPECT_EQ(r.state(), expected);
    }
  }
}

}  // namespace
}  // namespace tavrin
