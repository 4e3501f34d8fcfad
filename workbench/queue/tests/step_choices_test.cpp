/*
 * Checks how recorded outreach steps divide a panel's actionable rows among the queue's step
 * choices. The tests build the panel for seed 0, attach the steps of one shared table to its first
 * eight actionable rows, then filter with shownRows or count with choiceCounts. Both must agree on
 * where a row lands. The outcome depends on the day set in the steps, so the fixture fixes it
 * before any filtering.
 */
#include "tavrin/worklist/step_choices.h"
#include "tavrin/queue/worklist_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tavrin/base/calendar_day.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/shown_rows.h"

namespace tavrin {
namespace {

// The views borrow the rows' id text, so the panel must outlive the returned list.
std::vector<std::string_view> idsOf(const RowList& rows) {
  std::vector<std::string_view> ids;
  for (const QueueRow* row : rows) ids.push_back(row->id);
  return ids;
}

// Steps on the first actionable rows of seed 0, read on 2026-05-20: the
// choice each row should land in, by its index among the actionable rows.
struct StepCase {
  // An index into panel->actionableRows, not into all rows of the panel.
  std::size_t at;
  std::vector<OutreachStep> steps;
  std::string_view choice;
};

// Rows 0, 2, 3 and 6 end up handled and the other four still need action; the sizes expected below
// rest on that split. In row 7 event 10 replaces the appointment of event 9, while in row 6 event
// 8 is a note and replaces nothing.
const StepCase stepCases[] = {
    {0, {{"scheduled", "2026-06-01", 1}}, "scheduled"},
    {1, {{"scheduled", "2026-05-19", 2}}, "needs_action"},  // the appointment has passed
    {2, {{"deferred", "2026-08-01", 3}}, "deferred"},
    {3, {{"completed_elsewhere", "2026-05-01", 4}}, "completed_elsewhere"},
    {4, {{"deferred", "2026-05-20", 5}}, "needs_action"},  // the deferral is over
    {5, {{"letter_sent", "", 6}}, "needs_action"},
    {6, {{"scheduled", "2026-05-20", 7}, {"note", "", 8}}, "scheduled"},  // a note does not reopen it
    {7, {{"scheduled", "2026-06-01", 9}, {"declined", "", 10}}, "needs_action"},
};

OutreachSteps stepsOnSeedZero(const Panel& panel) {
  OutreachSteps steps;
  steps.today = parseDay("2026-05-20");
  for (const StepCase& c : stepCases)
    for (const OutreachStep& step : c.steps) steps.add(panel.actionableRows[c.at]->id, step);
  return steps;
}

TEST(StepChoicesTest, WithoutStepsEveryActionableRowNeedsAction) {
  const PanelPtr panel = buildPanel(0);
  const OutreachSteps none;
  EXPECT_EQ(shownRows(*panel, "", "needs_action", "all", none), panel->actionableRows);
  for (std::string_view choice : {"scheduled", "deferred", "completed_elsewhere"})
    EXPECT_TRUE(shownRows(*panel, "", choice, "all", none).empty()) << choice;
  // Steps without a day handle nothing either.
  OutreachSteps undated = stepsOnSeedZero(*panel);
  // The steps stay in place and only the day goes, so even row 0's appointment has nothing to be
  // compared with.
  undated.today.reset();
  EXPECT_EQ(shownRows(*panel, "", "needs_action", "all", undated), panel->actionableRows);
}

TEST(StepChoicesTest, StepsSplitTheActionableRowsInQueueOrder) {
  const PanelPtr panel = buildPanel(0);
  const OutreachSteps steps = stepsOnSeedZero(*panel);
  for (const StepCase& c : stepCases) {
    const RowList rows = shownRows(*panel, "", c.choice, "all", steps);
    EXPECT_NE(std::find(rows.begin(), rows.end(), panel->actionableRows[c.at]), rows.end())
        << "row " << c.at << " in " << c.choice;
  }
  // Each actionable row is in exactly one choice, and each choice keeps the actionable order.
  RowList together;
  for (std::string_view choice : stepChoices) {
    const RowList rows = shownRows(*panel, "", choice, "all", steps);
    for (const QueueRow* row : rows) together.push_back(row);
    // Compares rows by their position in actionableRows, since neither ids nor addresses are
    // promised to follow the queue's order.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&](const QueueRow* a, const QueueRow* b) {
      const auto& order = panel->actionableRows;
      return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    })) << choice;
  }
  EXPECT_EQ(shownRows(*panel, "", "scheduled", "all", steps).size(), 2u);
  EXPECT_EQ(shownRows(*panel, "", "deferred", "all", steps).size(), 1u);
  EXPECT_EQ(shownRows(*panel, "", "completed_elsewhere", "all", steps).size(), 1u);
  // Sorting both lists by address makes them comparable as sets that still count repeats: a row in
  // two choices would make together longer, and a row in none would make it shorter.
  std::sort(together.begin(), together.end());
  RowList actionable = panel->actionableRows;
  std::sort(actionable.begin(), actionable.end());
  EXPECT_EQ(together, actionable);
  // The actionable choice is unchanged by steps.
  EXPECT_EQ(shownRows(*panel, "", "actionable", "all", steps), panel->actionableRows);
}

TEST(StepChoicesTest, SearchAndSiteNarrowAStepChoice) {
  const PanelPtr panel = buildPanel(0);
  const OutreachSteps steps = stepsOnSeedZero(*panel);
  const QueueRow& first = *panel->actionableRows[0];
  // Row 6 is scheduled too, so the search and the site have to narrow the choice to row 0 alone.
  EXPECT_EQ(idsOf(shownRows(*panel, first.mrn(), "scheduled", first.siteCode(), steps)),
            std::vector<std::string_view>{first.id});
  EXPECT_TRUE(shownRows(*panel, "nobody", "scheduled", "all", steps).empty());
  // Row 0 passes this site filter, so only its appointment can keep it out of the list.
  const RowList needing = shownRows(*panel, "", "needs_action", first.siteCode(), steps);
  EXPECT_EQ(std::find(needing.begin(), needing.end(), &first), needing.end());
  for (const QueueRow* row : needing) EXPECT_EQ(row->siteCode(), first.siteCode());
}

TEST(StepChoicesTest, CountsAreTheSizesOfTheChoices) {
  const PanelPtr panel = buildPanel(0);
  const OutreachSteps steps = stepsOnSeedZero(*panel);
  const auto counts = choiceCounts(*panel, steps);
  EXPECT_EQ(counts[0].choice, "actionable");
  EXPECT_EQ(counts[0].count, 3602);
  // Entry 0 is the actionable total, so the step choices sit one place later than in stepChoices.
  for (std::size_t i = 1; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].choice, stepChoices[i - 1]);
    EXPECT_EQ(static_cast<std::size_t>(counts[i].count), shownRows(*panel, "", counts[i].choice, "all", steps).size())
        << counts[i].choice;
  }
  // The four handled rows are 0, 2, 3 and 6 of the table.
  EXPECT_EQ(counts[1].count, 3602 - 4);
}

TEST(StepChoicesTest, StatusChoicesTheQueueKnows) {
  for (std::string_view known : {"all", "actionable", "overdue", "na", "ordered", "needs_action", "scheduled",
                                 "deferred", "completed_elsewhere"})
    EXPECT_TRUE(isStatusChoice(known)) << known;
  // Matching is exact and case-sensitive. A handling text such as "appointment_passed" or a step
  // kind such as "note" is not thereby a choice.
  for (std::string_view unknown : {"", "Actionable", "appointment_passed", "note", "driftAffected"})
    EXPECT_FALSE(isStatusChoice(unknown)) << unknown;
}

}  // namespace
}  // namespace tavrin
