/*
 * Checks how one outreach step, read on a given day, becomes the handling of a screening gap, and
 * how that result reaches a queue row. stepHandling judges a single step; OutreachSteps gathers
 * the steps of each row and picks the latest and the current one; rowHandling joins the two and
 * also looks at the row's status. The day is shared by all rows of an OutreachSteps and must be
 * set before any row counts as handled. The last test covers the separate count of days overdue.
 */
#include "tavrin/worklist/step_handling.h"
#include "tavrin/queue/worklist_rows.h"

#include <gtest/gtest.h>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/panel_date.h"
#include "tavrin/worklist/days_overdue.h"

namespace tavrin {
namespace {

// Dereferences the parsed day unchecked, so pass only real calendar dates; unreadable dates are
// tested through the step's own date instead.
std::chrono::sys_days day(std::string_view iso) { return *parseDay(iso); }

TEST(StepHandlingTest, TheCurrentStepOnTheDayGivesTheHandling) {
  const struct {
    const char* kind;
    const char* date;
    const char* today;
    Handling expected;
  } cases[] = {
      {"scheduled", "2026-06-01", "2026-05-20", Handling::scheduled},
      {"scheduled", "2026-06-01", "2026-06-01", Handling::scheduled},  // the appointment's own day
      {"scheduled", "2026-06-01", "2026-06-02", Handling::appointmentPassed},
      {"deferred", "2026-06-01", "2026-05-31", Handling::deferred},
      {"deferred", "2026-06-01", "2026-06-01", Handling::none},  // the deferral ends today
      {"deferred", "2026-06-01", "2026-07-01", Handling::none},
      {"completed_elsewhere", "2026-04-01", "2026-05-20", Handling::completedElsewhere},
      {"completed_elsewhere", "2026-04-01", "2026-04-01", Handling::completedElsewhere},
      {"contacted", "", "2026-05-20", Handling::none},
      {"letter_sent", "", "2026-05-20", Handling::none},
      {"declined", "", "2026-05-20", Handling::none},
      {"scheduled", "", "2026-05-20", Handling::none},            // no readable date: nothing to wait on
      {"scheduled", "2026-02-30", "2026-05-20", Handling::none},  // not a calendar day
  };
  // The two dated kinds differ at the boundary: on 2026-06-01 an appointment for that day still
  // holds, while a deferral until that day has already ended.
  for (const auto& c : cases) {
    const OutreachStep step{c.kind, c.date, 1};
    const GapHandling handling = stepHandling(&step, day(c.today));
    EXPECT_EQ(handling.handling, c.expected) << c.kind << " " << c.date << " on " << c.today;
    // The date comes back with every handling except none, so a passed appointment still reports
    // 2026-06-01, but an expired deferral reports an empty date.
    EXPECT_EQ(handling.date, c.expected == Handling::none ? "" : c.date) << c.kind << " " << c.date;
  }
  const OutreachStep scheduled{"scheduled", "2026-06-01", 1};
  EXPECT_EQ(stepHandling(nullptr, day("2026-05-20")).handling, Handling::none);
  EXPECT_EQ(stepHandling(&scheduled, std::nullopt).handling, Handling::none) << "no day, no handling";
}

TEST(StepHandlingTest, HandlingTextsAndWhichOnesHandleTheGap) {
  const struct {
    Handling handling;
    const char* text;
    // A passed appointment has a text of its own yet does not handle the gap, so having a text is
    // no test for being handled.
    bool handled;
  } cases[] = {{Handling::none, "", false},
               {Handling::scheduled, "scheduled", true},
               {Handling::deferred, "deferred", true},
               {Handling::completedElsewhere, "completed_elsewhere", true},
               {Handling::appointmentPassed, "appointment_passed", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(handlingText(c.handling), c.text);
    EXPECT_EQ(isHandled(c.handling), c.handled) << c.text;
  }
}

// The latest step is the largest event id; the current one the largest that is
// not a note, whatever order the steps come in.
TEST(OutreachStepsTest, LatestAndCurrentStepsOfARow) {
  OutreachSteps steps;
  // Events 9, 4 and 2 arrive in falling order, so keeping the last one added would wrongly give
  // the letter. Event 9 is the latest but a note, which leaves event 4 as current.
  steps.add("p-0001-CRC", {"note", "", 9});
  steps.add("p-0001-CRC", {"scheduled", "2026-06-01", 4});
  steps.add("p-0001-CRC", {"letter_sent", "", 2});
  steps.add("p-0002-CRC", {"note", "", 3});
  steps.add("p-0003-CRC", {"deferred", "2026-09-01", 5});
  steps.add("p-0003-CRC", {"deferred", "2026-09-01", 5});  // the same event as latest and as current

  const RowSteps* first = steps.find("p-0001-CRC");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->latest->kind, "note");
  EXPECT_EQ(first->current->kind, "scheduled");
  EXPECT_EQ(first->current->eventId, 4);
  const RowSteps* noteOnly = steps.find("p-0002-CRC");
  ASSERT_NE(noteOnly, nullptr);
  EXPECT_EQ(noteOnly->latest->kind, "note");
  // A row with only notes is still found, so callers must check current before reading it.
  EXPECT_FALSE(noteOnly->current);
  EXPECT_EQ(steps.find("p-0003-CRC")->latest->eventId, 5);
  EXPECT_EQ(steps.find("p-0004-CRC"), nullptr);

  // The lookup gives the latest step, notes included, and an empty result for a row without steps.
  const LatestOutreachLookup lookup = steps.latestLookup();
  EXPECT_EQ(lookup("p-0001-CRC")->eventId, 9);
  EXPECT_FALSE(lookup("p-0004-CRC"));
}

// A note after an appointment leaves the row scheduled; rows that are not
// actionable have no gap to handle.
TEST(OutreachStepsTest, RowHandlingReadsTheCurrentStepOfAnActionableRow) {
  const PanelPtr panel = buildPanel(0);
  const QueueRow* actionable = panel->actionableRows.front();
  const QueueRow* satisfied = nullptr;
  // Keeps the last satisfied row of the panel, and stays null if there is none.
  for (const QueueRow& row : panel->allRows)
    if (row.status == ScreeningStatus::satisfied) satisfied = &row;
  ASSERT_NE(satisfied, nullptr);

  OutreachSteps steps;
  // Both rows get the same steps, so a different result can only come from their status.
  for (const QueueRow* row : {actionable, satisfied}) {
    steps.add(row->id, {"scheduled", "2026-06-01", 1});
    steps.add(row->id, {"note", "", 2});
  }
  // The steps are already stored here; setting the day afterwards is enough to change the result,
  // with no need to add them again.
  EXPECT_EQ(rowHandling(*actionable, steps).handling, Handling::none) << "no day set yet";
  steps.today = day("2026-05-20");
  const GapHandling handling = rowHandling(*actionable, steps);
  EXPECT_EQ(handling.handling, Handling::scheduled);
  EXPECT_EQ(handling.date, "2026-06-01");
  EXPECT_EQ(rowHandling(*satisfied, steps).handling, Handling::none);
}

TEST(DaysOverdueTest, DaysPastTheDueDate) {
  // The expected values put the panel's date at 2026-05-14. A due date on or after it gives 0,
  // never a negative number, while text that is not a full, real date gives no value at all. From
  // 2024-02-29 it is 730 days to 2026-02-28 and 75 more to the panel's date, hence 805.
  const struct {
    const char* text;
    std::optional<long long> days;
  } cases[] = {{"2026-05-14", 0},  {"2026-05-15", 0},   {"2026-05-13", 1}, {"2025-05-14", 365},
               {"2026-5-14", {}},  {"2026-13-01", {}},  {"", {}},          {"2026-05-14x", {}},
               {"20a6-05-14", {}}, {"2024-02-29", 805}, {"2023-02-29", {}}};
  for (const auto& c : cases)
    EXPECT_EQ(daysOverdue(c.text, std::chrono::sys_days{syntheticPanelDate}), c.days) << c.text;
}

}  // namespace
}  // namespace tavrin
