/*
 * Checks panels built from a numeric seed and the cache that shares them. A panel owns its rows in
 * one contiguous vector, and its actionable list holds pointers into that vector, sorted by
 * falling score. The status counts must add up to the same rows. The cache tests then show that
 * seeds leave in the order they were inserted, while a panel handed out earlier outlives its
 * eviction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrin/queue/panel_cache.h"

namespace tavrin {
namespace {

std::vector<std::pair<std::string, int>> statsOf(const StatusCounts& stats) {
  std::vector<std::pair<std::string, int>> out;
  for (const StatusCount& s : stats) out.emplace_back(statusText(s.status), s.count);
  return out;
}

TEST(PanelTest, SeedZeroCountsAndFirstActionableRows) {
  const PanelPtr panel = synthesizePanel(0);
  ASSERT_EQ(panel->allRows.size(), 4999u);
  const std::vector<std::pair<std::string, int>> expected{{"na", 703},        {"due", 1423},    {"overdue", 1039},
                                                          {"satisfied", 694}, {"ordered", 441}, {"unknown", 699}};
  EXPECT_EQ(statsOf(panel->stats), expected);
  // The four actionable statuses give this size: 1423 due + 1039 overdue + 441 ordered + 699
  // unknown = 3602. The other 1397 rows are "na" or "satisfied".
  ASSERT_EQ(panel->actionableRows.size(), 3602u);
  const std::vector<std::string> firstSix{"p-0009-BREAST",       "p-0015-BLADDER",  "p-0030-CRC",
                                          "p-0039-MESOTHELIOMA", "p-0063-LYMPHOMA", "p-0063-THYROID"};
  for (std::size_t i = 0; i < firstSix.size(); ++i) {
    EXPECT_EQ(panel->actionableRows[i]->id, firstSix[i]);
    EXPECT_EQ(panel->actionableRows[i]->priorityScore, 98);
  }
}

TEST(PanelTest, ActionableRowsAreOrderedAndPointIntoAllRows) {
  for (std::uint32_t seed : {7u, 123456u, 1000000000u}) {
    const PanelPtr panel = synthesizePanel(seed);
    EXPECT_EQ(panel->allRows.size(), 4999u);
    int total = 0, inactive = 0;
    for (const StatusCount& s : panel->stats) {
      // A status without rows must be left out of the counts, not listed with a zero.
      EXPECT_GT(s.count, 0);
      total += s.count;
      if (!isActionable(s.status)) inactive += s.count;
    }
    EXPECT_EQ(total, 4999);
    EXPECT_EQ(panel->actionableRows.size() + static_cast<std::size_t>(inactive), 4999u);
    const QueueRow* first = panel->allRows.data();
    for (std::size_t i = 0; i < panel->actionableRows.size(); ++i) {
      const QueueRow* row = panel->actionableRows[i];
      // Comparing addresses proves that the list borrows rows of this panel and holds no copies,
      // so it is usable only while the panel lives.
      ASSERT_TRUE(row >= first && row < first + panel->allRows.size());
      EXPECT_TRUE(isActionable(row->status));
      if (i == 0) continue;
      const QueueRow* prev = panel->actionableRows[i - 1];
      ASSERT_GE(prev->priorityScore, row->priorityScore);
      if (prev->priorityScore == row->priorityScore) {
        ASSERT_LE(prev->patientId(), row->patientId());
        // Rows of one patient with one score keep their panel order.
        if (prev->patientId() == row->patientId()) {
          ASSERT_LT(prev, row);
        }
      }
    }
  }
}

TEST(PanelTest, CountByStatusOfNothingIsEmpty) { EXPECT_TRUE(countByStatus(std::span<const QueueRow>{}).empty()); }

TEST(PanelCacheTest, SecondRequestReturnsTheSamePanel) {
  PanelCache cache;
  const PanelPtr a = cache.buildPanel(5);
  const PanelPtr b = cache.buildPanel(5);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(cache.seeds(), std::vector<std::uint32_t>{5});
}

TEST(PanelCacheTest, EvictsByAgeOfInsertionNotByUse) {
  PanelCache cache;
  for (std::uint32_t seed = 0; seed < 24; ++seed) cache.buildPanel(seed);
  // The handle is kept so that the panel survives the eviction caused by the next call.
  const PanelPtr seedZero = cache.buildPanel(0);  // a hit: order unchanged
  cache.buildPanel(24);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) expected.push_back(seed);
  EXPECT_EQ(cache.seeds(), expected);
  EXPECT_EQ(cache.find(0), nullptr);

  // The evicted panel stays valid for whoever still holds it.
  EXPECT_EQ(seedZero->allRows.size(), 4999u);
  EXPECT_EQ(seedZero->actionableRows.front()->id, "p-0009-BREAST");

  // Seed 0 was evicted, so this builds it anew and pushes out seed 1, now the oldest. The old
  // panel is still held, so the new one cannot reuse its address.
  const PanelPtr rebuilt = cache.buildPanel(0);
  EXPECT_NE(rebuilt.get(), seedZero.get());
  EXPECT_EQ(rebuilt->actionableRows.front()->id, seedZero->actionableRows.front()->id);
  EXPECT_EQ(cache.find(1), nullptr);
  EXPECT_EQ(cache.seeds().size(), PanelCache::capacity);
  EXPECT_EQ(cache.seeds().back(), 0u);
}

}  // namespace
}  // namespace tavrin
