/*
 * Checks sorting of the queue by a chosen key, from reading the sort text to ordering a whole
 * panel. A sort text names a key, with a leading "-" for descending, and the empty text means the
 * queue's own order. Text keys compare folded letters first and raw bytes second. Ties keep the
 * queue order in both directions, and rows without a value stay at the end either way. A small
 * fixture pins exact orders, and seed 0 tests the same rules at full size.
 */
#include "tavrin/queue/row_sort.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tavrin/base/calendar_day.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/queue/sort_text.h"

namespace tavrin {
namespace {

TEST(RowSortTest, SortTextsNameAKeyAndADirection) {
  // Names must match exactly, including case and blanks, and take at most one "-". The queue order
  // is asked for by the empty text only, so the word "queue" is refused.
  const struct {
    const char* text;
    std::optional<SortKey> key;
    bool descending;
  } cases[] = {
      {"", SortKey::queue, false},
      {"patient", SortKey::patient, false},
      {"-patient", SortKey::patient, true},
      {"dueBy", SortKey::dueBy, false},
      {"-latestStep", SortKey::latestStep, true},
      {"department", SortKey::department, false},
      {"Patient", std::nullopt, false},
      {"duedate", std::nullopt, false},
      {"-", std::nullopt, false},
      {"--patient", std::nullopt, false},
      {"patient ", std::nullopt, false},
      {"queue", std::nullopt, false},
      {"+priority", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto sort = readRowSort(c.text);
    ASSERT_EQ(sort.has_value(), c.key.has_value()) << c.text;
    if (!sort) continue;
    EXPECT_EQ(sort->key, *c.key) << c.text;
    EXPECT_EQ(sort->descending, c.descending) << c.text;
  }
  for (std::string_view name : sortKeyNames) EXPECT_TRUE(readRowSort(name)) << name;
}

TEST(SortTextTest, LettersCompareWithoutCaseAndDiacritics) {
  // Some letters grow when folded, such as the sharp s to "ss" and the ligatures to two letters.
  // The multiplication and division signs sit among the accented letters but are left alone, as
  // are Chinese characters and a cut-off UTF-8 byte.
  const std::pair<const char*, const char*> folded[] = {
      {"\u00c9lodie", "elodie"}, {"M\u00fcLLER", "muller"},  {"\u00c5ngstr\u00f6m", "angstrom"},
      {"\u0141ukasz", "lukasz"}, {"\u00d8ster", "oster"},    {"Stra\u00dfe", "strasse"},
      {"\u00c6sir", "aesir"},    {"\u0152uvre", "oeuvre"},   {"\u0218tefan", "stefan"},
      {"\u017d\u017e", "zz"},    {"\u0169\u0178", "uy"},     {"\u00d7 \u00f7", "\u00d7 \u00f7"},
      {"\u4e2d A", "\u4e2d a"},  {"Stra\u1e9ee", "strasse"}, {"\xc3", "\xc3"},
  };
  for (const auto& [text, expected] : folded) EXPECT_EQ(sortFolded(text), expected) << text;

  // Each pair in order: folded first, then bytes for texts that fold alike.
  const std::pair<const char*, const char*> ordered[] = {
      {"alpha", "\u00c5ngstr\u00f6m"},
      {"\u00c5ngstr\u00f6m", "elan"},
      {"elan", "\u00c9lan"},
      {"\u00c9lan", "Eland"},
      {"Eland", "zeta"},
      {"Elan", "elan"},
      {"\u00c9lan", "\u00e9lan"},
      {"Zeta", "\u017dofia"},
  };
  for (const auto& [a, b] : ordered) {
    EXPECT_TRUE(sortTextLess(a, b)) << a << " < " << b;
    // The reverse must fail too, which rules out a comparison that calls both sides less.
    EXPECT_FALSE(sortTextLess(b, a)) << b << " < " << a;
  }
  EXPECT_FALSE(sortTextLess("elan", "elan"));
}

// Rows of sites with accented labels, in a made-up queue order.
const ScreeningSite sortSites[] = {
    {.code = "Z", .label = "Zeta"},   {.code = "E1", .label = "\u00c9lan"},          {.code = "A1", .label = "alpha"},
    {.code = "E2", .label = "Eland"}, {.code = "A2", .label = "\u00c5ngstr\u00f6m"}, {.code = "E3", .label = "elan"}};

// The site position doubles as the patient index, so r0 and r6 share both site and patient. The
// row keeps a pointer into the static site array.
QueueRow sortRow(std::string_view id, int siteAt, ScreeningStatus status, std::uint8_t score, DateText dueBy) {
  QueueRow row;
  row.id = id;
  row.site = &sortSites[siteAt];
  row.patientIndex = static_cast<std::int16_t>(siteAt);
  row.status = status;
  row.priorityScore = score;
  row.dueBy = dueBy;
  return row;
}

using enum ScreeningStatus;
// The array order stands for the queue order that ties fall back on. Scores, sites and dates
// repeat on purpose to create such ties.
const QueueRow sortFixtureRows[] = {
    sortRow("r0", 0, ordered, 50, makeDateText(2026, 6, 1)),    // Zeta, due after the panel's date
    sortRow("r1", 1, na, 70, DateText{}),                       // Élan
    sortRow("r2", 2, overdue, 50, makeDateText(2026, 4, 1)),    // alpha, 43 days overdue
    sortRow("r3", 3, unknown, 90, DateText{}),                  // Eland
    sortRow("r4", 4, satisfied, 50, makeDateText(2026, 5, 4)),  // Ångström, 10 days
    sortRow("r5", 5, due, 70, makeDateText(2026, 5, 14)),       // elan, due on the panel's date
    sortRow("r6", 0, overdue, 10, makeDateText(2026, 4, 1)),    // Zeta again, 43 days
};

// Returns the sorted ids without their "r", each followed by a blank. The sort text must be a
// valid one, because the result of reading it is used unchecked.
std::string sortedIds(const std::string& sortText, const OutreachSteps& steps = {}) {
  RowList rows;
  for (const QueueRow& row : sortFixtureRows) rows.push_back(&row);
  sortRows(rows, *readRowSort(sortText), steps);
  std::string ids;
  for (const QueueRow* row : rows) ids += std::string(row->id.substr(1)) + " ";
  return ids;
}

TEST(RowSortTest, KeysInBothDirectionsTiesInQueueOrderEmptiesLast) {
  OutreachSteps steps;
  steps.add("r0", {"scheduled", "2026-07-01", 4});
  steps.add("r2", {"letter_sent", "", 3});
  steps.add("r3", {"scheduled", "2026-06-15", 8});
  steps.add("r5", {"contacted", "", 1});
  steps.add("r5", {"note", "", 2});  // the latest step, a note included

  // Descending is not the ascending list turned around. By priority, r0, r2 and r4 all score 50
  // and appear as 0 2 4 in both directions. By due date, the undated r1 and r3 come last both
  // times. Sites sort by label, not code, so elan (E3) comes before Élan (E1).
  const std::pair<const char*, const char*> cases[] = {
      {"", "0 1 2 3 4 5 6 "},
      {"site", "2 4 5 1 3 0 6 "},  // alpha, Ångström, elan, Élan, Eland, Zeta, Zeta
      {"-site", "0 6 3 1 5 4 2 "},
      {"status", "2 6 5 3 0 4 1 "},  // overdue, due, unknown, ordered, satisfied, na
      {"-status", "1 4 0 3 5 2 6 "},
      {"priority", "6 0 2 4 1 5 3 "},
      {"-priority", "3 1 5 0 2 4 6 "},
      {"dueBy", "2 6 4 5 0 1 3 "},
      {"-dueBy", "0 5 4 2 6 1 3 "},
      {"daysOverdue", "0 5 4 2 6 1 3 "},  // 0, 0, 10, 43, 43, none, none
      {"-daysOverdue", "2 6 4 0 5 1 3 "},
      {"latestStep", "2 5 3 0 1 4 6 "},  // letter_sent, note, scheduled 06-15, scheduled 07-01, none
      {"-latestStep", "0 3 5 2 1 4 6 "},
  };
  for (const auto& [sort, expected] : cases) EXPECT_EQ(sortedIds(sort, steps), expected) << sort;
}

TEST(RowSortTest, EveryKeySortsAWholePanelStably) {
  const PanelPtr panel = buildPanel(0);
  const RowList all = shownRows(*panel, "", "all", "all");
  const auto position = [&](const QueueRow* row) { return std::find(all.begin(), all.end(), row) - all.begin(); };
  const OutreachSteps none;
  for (std::string_view key : sortKeyNames)
    for (const char* direction : {"", "-"}) {
      RowList rows = all;
      sortRows(rows, *readRowSort(direction + std::string(key)), none);
      RowList same = rows;
      // Sorting both lists by address removes the order, so the comparison shows that no row was
      // lost or doubled.
      std::sort(same.begin(), same.end());
      RowList expected = all;
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(same, expected) << key << ": the same rows";
      if (key == "priority") {
        for (std::size_t i = 1; i < rows.size(); ++i) {
          const int a = rows[i - 1]->priorityScore, b = rows[i]->priorityScore;
          ASSERT_TRUE(*direction ? a >= b : a <= b) << i;
          if (a == b) {
            // The position in the unsorted list is the tie-breaker in both directions.
            ASSERT_LT(position(rows[i - 1]), position(rows[i])) << "ties keep the queue's order";
          }
        }
      }
      if (key == "patient" && !*direction) {
        for (std::size_t i = 1; i < rows.size(); ++i)
          ASSERT_FALSE(sortTextLess(rows[i]->patientName(), rows[i - 1]->patientName())) << i;
      }
    }
  RowList unsorted = all;
  // A default sort means the queue order and must leave the list untouched.
  sortRows(unsorted, RowSort{}, none);
  EXPECT_EQ(unsorted, all);
}

}  // namespace
}  // namespace tavrin
