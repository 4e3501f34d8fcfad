/*
 * Checks the roster, which folds a panel's 4999 rows into one entry per patient, 1000 in all,
 * sorted by name. The names at fixed positions must be the same under different seeds.
 */
#include <gtest/gtest.h>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/roster.h"

namespace tavrin {
namespace {

TEST(RosterTest, NameOrderUnderAnySeed) {
  for (std::uint32_t seed : {0u, 99u}) {
    const std::vector<RosterEntry> entries = rosterEntries(synthesizePanel(seed)->allRows);
    ASSERT_EQ(entries.size(), 1000u);
    EXPECT_EQ(entries[0].name, "Adams, Ana");
    EXPECT_EQ(entries[299].name, "Ingram, Grace");
    EXPECT_EQ(entries[300].name, "Ingram, Hannah");
    // A strict "less" between neighbors proves the order and also that no two entries share a
    // name.
    for (std::size_t i = 1; i < entries.size(); ++i) ASSERT_TRUE(nameLess(entries[i - 1].name, entries[i].name));
  }
}

TEST(RosterTest, EntryComesFromThePatientsFirstRow) {
  const PanelPtr panel = synthesizePanel(0);
  for (const RosterEntry& e : rosterEntries(panel->allRows)) {
    if (e.patientId != "p-0009") continue;
    EXPECT_EQ(e.name, "Patel, Priya");
    EXPECT_EQ(e.mrn, "300009");
    EXPECT_EQ(e.age, 48);
    EXPECT_EQ(e.dept, "Community Clinic");
    EXPECT_EQ(e.pcp, "Dr. Idris Fenwick");
  }
}

TEST(RosterTest, NameComparison) {
  EXPECT_TRUE(nameLess("Adams, Ava", "Adams, Avery"));  // a prefix sorts first
  EXPECT_TRUE(nameLess("Kim, Zoe", "Kimball, Ana"));    // punctuation before letters
  // Plain byte order would put "B" before "a" and fail here.
  EXPECT_TRUE(nameLess("adams, ana", "Bennett, Ana"));  // letters compared without case
  // Equal names must not be less than each other, as std::sort needs a strict ordering.
  EXPECT_FALSE(nameLess("Chen, Ana", "Chen, Ana"));
}

}  // namespace
}  // namespace tavrin
