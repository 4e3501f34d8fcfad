// The calls for outreach steps, sorts, counts and the mailing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine_test_io.h"
#include "tavrin/base/calendar_day.h"
#include "tavrin/engine_module/engine_api.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/queue/row_sort.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/queue/site_options.h"
#include "tavrin/queue/worklist_rows.h"
#include "tavrin/worklist/mailing_csv.h"

namespace {

using engine_test::output;
using engine_test::pass;
using engine_test::Records;

// One step record as the page writes it.
std::string stepRecord(const std::string& rowId, const std::string& kind, const std::string& date, int eventId) {
  // The closing U+001E lets records be joined by plain concatenation. The date may be empty but
  // its separator stays, so a note with event id 2 has two separators in a row before the 2.
  return rowId + "\x1f" + kind + "\x1f" + date + "\x1f" + std::to_string(eventId) + "\x1e";
}

// Texts joined by U+001F: a record of any number of fields.
std::string fields(const std::vector<std::string>& texts) {
  // Writes no closing U+001E and does not check the number of fields, which lets the tests below
  // build records that are too short or too long.
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? "\x1f" : "") + texts[i];
  return joined;
}

bool setOutreach(std::int32_t panel, const std::string& today, const std::string& steps) {
  const auto lengths = pass({today, steps});
  // An answer of 1 means the steps were taken; a refusal gives 0.
  return tavrin_set_outreach(panel, lengths[0], lengths[1]) == 1;
}

std::size_t fieldAt(const std::string& name) {
  // Makes an engine call of its own, so the answer of an earlier call must be copied before this
  // is used. An unknown name gives the number of columns, which is not a valid index into a row.
  const Records fields = output(tavrin_shown_row_fields());
  return static_cast<std::size_t>(std::find(fields[0].begin(), fields[0].end(), name) - fields[0].begin());
}

// The rows of a choice: the count, then the rows, at most 5000.
Records shownOf(std::int32_t panel, const std::string& q, const std::string& status, const std::string& site,
                const std::string& sort = "") {
  const auto l = pass({q, status, site, sort});
  // The limit of 5000 is above the 4999 rows of the seed 0 panel, so its lists are never cut short
  // and can be compared whole. An empty sort keeps the queue's own order.
  return output(tavrin_shown_rows(panel, l[0], l[1], l[2], l[3], 5000));
}

std::string textOf(std::uint32_t (*call)(std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t),
                   std::int32_t panel, const std::string& q, const std::string& status, const std::string& site,
                   const std::string& sort) {
  const auto l = pass({q, status, site, sort});
  // The call has to finish before tavrin_output is asked for the address, because the buffer can
  // move while an answer grows. A refused call has length 0 and so gives an empty string.
  const std::uint32_t length = call(panel, l[0], l[1], l[2], l[3]);
  return std::string(tavrin_output(), length);
}

std::map<std::string, std::string> countsOf(std::int32_t panel) {
  std::map<std::string, std::string> counts;
  // The records are keyed by choice name, so comparisons with this map do not depend on the order
  // in which the engine lists the choices.
  for (const auto& record : output(tavrin_choice_counts(panel))) counts[record[0]] = record[1];
  return counts;
}

// The steps of one row on a day: the row's latest step and what its current
// step (the latest that is not a note) does to the gap.
TEST(EngineOutreachTest, ARowsStepsAndTheDayGiveItsColumns) {
  const std::int32_t panel = tavrin_open_panel(0);
  const std::string row = "p-0009-BREAST";  // overdue
  // An appointment still counts on its own day and has passed the day after: with 2026-06-01 the
  // gap is scheduled on that day and appointment_passed on 06-02. A deferral ends on its day: it
  // holds on 05-31 and is gone on 06-01. Where note 5, appointment 3 and letter 4 meet, the note
  // is the latest step, but the letter is the current one and leaves the gap without handling.
  const struct {
    std::string steps;
    const char* today;
    const char* handling;
    const char* handlingDate;
    const char* latest;
    const char* latestDate;
  } cases[] = {
      {"", "2026-05-20", "", "", "", ""},
      {stepRecord(row, "scheduled", "2026-06-01", 1), "2026-05-20", "scheduled", "2026-06-01", "scheduled",
       "2026-06-01"},
      {stepRecord(row, "scheduled", "2026-06-01", 1), "2026-06-01", "scheduled", "2026-06-01", "scheduled",
       "2026-06-01"},
      {stepRecord(row, "scheduled", "2026-06-01", 1) + stepRecord(row, "note", "", 2), "2026-06-02",
       "appointment_passed", "2026-06-01", "note", ""},
      {stepRecord(row, "deferred", "2026-06-01", 1), "2026-05-31", "deferred", "2026-06-01", "deferred", "2026-06-01"},
      {stepRecord(row, "deferred", "2026-06-01", 1), "2026-06-01", "", "", "deferred", "2026-06-01"},
      {stepRecord(row, "completed_elsewhere", "2026-05-01", 7), "2026-05-20", "completed_elsewhere", "2026-05-01",
       "completed_elsewhere", "2026-05-01"},
      // The largest event id decides, not the order of the records.
      {stepRecord(row, "note", "", 5) + stepRecord(row, "scheduled", "2026-06-01", 3) +
           stepRecord(row, "letter_sent", "", 4),
       "2026-05-20", "", "", "note", ""},
      {stepRecord(row, "declined", "", 9) + stepRecord(row, "scheduled", "2026-06-01", 3), "2026-05-20", "", "",
       "declined", ""},
      {stepRecord("p-0001-CRC", "scheduled", "2026-06-01", 3), "2026-05-20", "", "", "", ""},  // another row's
  };
  const std::size_t handling = fieldAt("handling"), handlingDate = fieldAt("handlingDate"),
                    latest = fieldAt("latestStep"), latestDate = fieldAt("latestStepDate");
  for (const auto& c : cases) {
    // A call replaces the steps set before it. If they piled up, the last case would still see the
    // declined step of the case before it.
    ASSERT_TRUE(setOutreach(panel, c.today, c.steps)) << c.steps;
    // The MRN picks the patient and BREAST the site, which leaves one row after the count record.
    const Records rows = shownOf(panel, "300009", "all", "BREAST");
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> got{rows[1][handling], rows[1][handlingDate], rows[1][latest], rows[1][latestDate]};
    EXPECT_EQ(got, (std::vector<std::string>{c.handling, c.handlingDate, c.latest, c.latestDate}))
        << c.steps << " on " << c.today;
  }
  tavrin_close_panel(panel);
}

TEST(EngineOutreachTest, ChoicesAndTheirCountsFollowTheSteps) {
  const std::int32_t panel = tavrin_open_panel(0);
  // Taken before any steps are set, as the reference for the order and for the choices compared
  // later.
  const Records actionable = shownOf(panel, "", "actionable", "all");
  const std::map<std::string, std::string> none{{"actionable", "3602"},
                                                {"needs_action", "3602"},
                                                {"scheduled", "0"},
                                                {"deferred", "0"},
                                                {"completed_elsewhere", "0"}};
  EXPECT_EQ(countsOf(panel), none);
  // With no steps set, nothing is taken off the list, so the two choices agree in count, rows and
  // order.
  EXPECT_EQ(shownOf(panel, "", "needs_action", "all"), actionable);

  // Index 0 is the count record, so rows are numbered from 1.
  const auto idAt = [&](std::size_t i) { return actionable[i][0]; };
  // Five gaps get a step as seen from 2026-05-20: one appointment to come, one already passed, one
  // deferral and two completed elsewhere.
  const std::string steps =
      stepRecord(idAt(1), "scheduled", "2026-06-01", 1) + stepRecord(idAt(2), "scheduled", "2026-05-01", 2) +  // passed
      stepRecord(idAt(3), "deferred", "2026-09-01", 3) + stepRecord(idAt(4), "completed_elsewhere", "2026-05-02", 4) +
      stepRecord(idAt(5), "completed_elsewhere", "2026-05-03", 5);
  ASSERT_TRUE(setOutreach(panel, "2026-05-20", steps));
  // The passed appointment needs action again, so four gaps leave that choice: 3602 - 1 - 1 - 2 =
  // 3598. The four choices below actionable add up to its 3602.
  const std::map<std::string, std::string> counted{{"actionable", "3602"},
                                                   {"needs_action", "3598"},
                                                   {"scheduled", "1"},
                                                   {"deferred", "1"},
                                                   {"completed_elsewhere", "2"}};
  EXPECT_EQ(countsOf(panel), counted);
  // The counts and the row lists are separate calls, so they are checked against each other for
  // every choice.
  for (const auto& [choice, count] : counted) EXPECT_EQ(shownOf(panel, "", choice, "all")[0][0], count) << choice;
  const Records elsewhere = shownOf(panel, "", "completed_elsewhere", "all");
  EXPECT_EQ(elsewhere[1][0], idAt(4)) << "in queue order";
  EXPECT_EQ(elsewhere[2][0], idAt(5));
  // Ids alone are compared from here on, since the rows with steps now have other values in their
  // outreach columns.
  const Records stillActionable = shownOf(panel, "", "actionable", "all");
  ASSERT_EQ(stillActionable.size(), actionable.size());
  for (std::size_t i = 1; i < actionable.size(); ++i)
    ASSERT_EQ(stillActionable[i][0], actionable[i][0]) << "the actionable choice is unchanged, row " << i;
  tavrin_close_panel(panel);
}

// Steps belong to a handle; a refused call keeps what was set; closing drops them.
TEST(EngineOutreachTest, StepsArePerHandleAndKeptOnABadCall) {
  // Both handles are opened with the same seed, so a step that showed up on the second would have
  // to come from sharing between handles.
  const std::int32_t first = tavrin_open_panel(0), second = tavrin_open_panel(0);
  const std::string deferred = stepRecord("p-0009-BREAST", "deferred", "2026-09-01", 1);
  ASSERT_TRUE(setOutreach(first, "2026-05-20", deferred));
  EXPECT_EQ(countsOf(first)["deferred"], "1");
  EXPECT_EQ(countsOf(second)["deferred"], "0");

  // Days must be real dates written in full, with no blank trimmed, unlike the search text. A
  // record of three or six fields is refused, as are an empty row id or kind. An event id is
  // digits alone, so a sign, a letter or an empty text fails, and so does the twenty-digit number,
  // which does not fit in 64 bits. A lone U+001E is an empty record, not an empty list.
  const std::pair<const char*, std::string> refused[] = {
      {"2026-5-20", ""},
      {"", ""},
      {"2026-02-30", ""},
      {"2026-05-20 ", ""},
      {"2026-05-20", fields({"p-0009-BREAST", "contacted", ""})},
      {"2026-05-20", fields({"p-0009-BREAST", "contacted", "", "1", "", ""})},
      {"2026-05-20", fields({"p-0009-BREAST", "contacted", "", "1", "2026-5-20"})},  // the day recorded, badly written
      {"2026-05-20", fields({"p-0009-BREAST", "contacted", "", ""})},
      {"2026-05-20", stepRecord("", "contacted", "", 1)},
      {"2026-05-20", stepRecord("p-0009-BREAST", "", "", 1)},
      {"2026-05-20", stepRecord("p-0009-BREAST", "scheduled", "", 1)},  // an appointment needs its day
      {"2026-05-20", stepRecord("p-0009-BREAST", "contacted", "2026-13-01", 1)},
      {"2026-05-20", stepRecord("p-0009-BREAST", "contacted", "", -1)},
      {"2026-05-20", fields({"p-0009-BREAST", "contacted", "", "1a"})},
      {"2026-05-20", fields({"p-0009-BREAST", "contacted", "", "+1"})},
      {"2026-05-20", fields({"p-0009-BREAST", "contacted", "", "99999999999999999999"})},
      {"2026-05-20", deferred + "\x1e" + deferred},  // an empty record between two
      {"2026-05-20", "\x1e"},
  };
  for (const auto& [today, steps] : refused) {
    EXPECT_FALSE(setOutreach(first, today, steps)) << today << " " << steps;
    // Empty steps are valid by themselves and would clear the handle, so a count still at 1 shows
    // that a bad day stops the call before anything is replaced.
    EXPECT_EQ(countsOf(first)["deferred"], "1") << today << " " << steps;
  }
  // Records separated rather than closed by U+001E read the same.
  ASSERT_TRUE(setOutreach(first, "2026-05-20", deferred + deferred.substr(0, deferred.size() - 1)));
  // The same step given twice counts once, because the choice counts rows and not steps.
  EXPECT_EQ(countsOf(first)["deferred"], "1");
  EXPECT_FALSE(setOutreach(-1, "2026-05-20", deferred));
  EXPECT_FALSE(setOutreach(99, "2026-05-20", deferred));

  tavrin_close_panel(first);
  EXPECT_FALSE(setOutreach(first, "2026-05-20", deferred)) << "a closed handle";
  const std::int32_t reopened = tavrin_open_panel(0);
  EXPECT_EQ(countsOf(reopened)["deferred"], "0") << "a reused handle starts without steps";
  tavrin_close_panel(reopened);
  tavrin_close_panel(second);
}

TEST(EngineOutreachTest, SortsFollowTheQueueSortAndRefuseUnknownKeys) {
  const std::int32_t panel = tavrin_open_panel(0);
  // A panel built directly from the same seed gives the expected order through the queue's own
  // functions, without the engine calls.
  const tavrin::PanelPtr built = tavrin::buildPanel(0);
  const Records actionable = shownOf(panel, "", "actionable", "all");
  tavrin::OutreachSteps steps;
  // Must be the same day as the one passed to setOutreach below, or the two sides would judge the
  // appointments differently.
  steps.today = tavrin::parseDay("2026-05-20");
  std::string records;
  // Gives every third gap a step, from 1 to 37. Odd positions get a letter without a date, even
  // ones an appointment: 4 gives 2026-06-14 and 22 gives 2026-06-12. The day stays between 10 and
  // 29, so it has two digits and exists in June.
  for (std::size_t i = 1; i < 40; i += 3) {
    const std::string kind = i % 2 ? "letter_sent" : "scheduled";
    const std::string date = i % 2 ? "" : "2026-06-" + std::to_string(10 + i % 20);
    records += stepRecord(actionable[i][0], kind, date, static_cast<int>(i));
    // The same step goes into the local set and into the record text; the two must stay in step
    // for the orders to match.
    steps.add(actionable[i][0], {kind, date, static_cast<std::int64_t>(i)});
  }
  ASSERT_TRUE(setOutreach(panel, "2026-05-20", records));
  for (std::string_view key : tavrin::sortKeyNames)
    for (const std::string& sort : {std::string(key), "-" + std::string(key)}) {
      tavrin::RowList rows = tavrin::shownRows(*built, "", "all", "all", steps);
      tavrin::sortRows(rows, *tavrin::readRowSort(sort), steps);
      const Records shown = shownOf(panel, "", "all", "all", sort);
      ASSERT_EQ(shown.size(), rows.size() + 1) << sort;
      // Record 0 of the engine's answer is the count, so row i of the local list is record i + 1.
      for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(shown[i + 1][0], rows[i]->id) << sort << " row " << i;
    }
  // Rows without a due date come last both ways.
  const std::size_t dueBy = fieldAt("dueBy");
  for (const char* sort : {"dueBy", "-dueBy"}) {
    const Records rows = shownOf(panel, "", "all", "all", sort);
    // The search has to start after the count record, which has a single field and no dueBy column
    // to read.
    const auto firstEmpty = std::find_if(rows.begin() + 1, rows.end(), [&](const auto& r) { return r[dueBy].empty(); });
    // Makes sure there are rows without a due date, so that the check after it has something to
    // look at. A descending sort is therefore not the plain reverse of the ascending one.
    ASSERT_NE(firstEmpty, rows.end()) << sort;
    EXPECT_TRUE(std::all_of(firstEmpty, rows.end(), [&](const auto& r) { return r[dueBy].empty(); })) << sort;
  }
  // A sort is one known key in its exact case, with at most a leading minus. An unknown one
  // refuses the whole call instead of falling back to the queue's order.
  for (const char* unknown : {"name", "-", "PRIORITY", "priority,site"}) {
    const auto l = pass({"", "all", "all", unknown});
    EXPECT_EQ(tavrin_shown_rows(panel, l[0], l[1], l[2], l[3], 10), 0u) << unknown;
    EXPECT_EQ(tavrin_export_csv(panel, l[0], l[1], l[2], l[3]), 0u) << unknown;
    EXPECT_EQ(tavrin_mailing_csv(panel, l[0], l[1], l[2], l[3]), 0u) << unknown;
  }
  // The export has the sort's order and the queue's ten columns.
  tavrin::RowList byName = tavrin::shownRows(*built, "", "overdue", "all");
  tavrin::sortRows(byName, *tavrin::readRowSort("-patient"), steps);
  std::string expected;
  tavrin::writeQueueCsv(byName, expected);
  EXPECT_EQ(textOf(tavrin_export_csv, panel, "", "overdue", "all", "-patient"), expected);
  tavrin_close_panel(panel);
}

// The mailing call writes what the mailing writer writes for the same rows, order and steps.
TEST(EngineOutreachTest, MailingIsTheWritersFileForTheChoice) {
  const std::int32_t panel = tavrin_open_panel(3);
  const tavrin::PanelPtr built = tavrin::buildPanel(3);
  tavrin::OutreachSteps steps;
  steps.today = tavrin::parseDay("2026-05-20");
  std::string records;
  // This local list has no count record, so the gaps start at index 0.
  const tavrin::RowList gaps = tavrin::shownRows(*built, "", "actionable", "all");
  // The kinds take turns over 30 gaps, ten of each. Event ids run down from 100 to 71 while the
  // rows go forward, so the order of the ids is the opposite of the order of the rows.
  for (std::size_t i = 0; i < 30; ++i) {
    const std::string kind = i % 3 == 0 ? "scheduled" : i % 3 == 1 ? "letter_sent" : "note";
    const std::string date = kind == "scheduled" ? "2026-06-01" : "";
    records += stepRecord(std::string(gaps[i]->id), kind, date, static_cast<int>(100 - i));
    steps.add(gaps[i]->id, {kind, date, static_cast<std::int64_t>(100 - i)});
  }
  ASSERT_TRUE(setOutreach(panel, "2026-05-20", records));
  // The choices mix search, site and sort with two that depend on the steps, needs_action and
  // scheduled, and with satisfied, whose rows are not gaps.
  const struct {
    const char *q, *status, *site, *sort;
  } choices[] = {{"", "actionable", "all", ""},          {"", "overdue", "BREAST", "-daysOverdue"},
                 {"", "needs_action", "all", "patient"}, {"", "scheduled", "all", ""},
                 {"rivera", "all", "all", "site"},       {"", "satisfied", "all", ""}};
  for (const auto& c : choices) {
    // The steps are needed twice: here to decide which rows belong to needs_action or scheduled,
    // and again in the sort.
    tavrin::RowList rows = tavrin::shownRows(*built, c.q, c.status, c.site, steps);
    tavrin::sortRows(rows, *tavrin::readRowSort(c.sort), steps);
    std::string expected;
    // The writer takes syntheticPanelDate and the latest step of each row, so the engine call has
    // to use the same two for the texts to be equal.
    tavrin::writeMailingCsv(rows, tavrin::syntheticPanelDate, steps.latestLookup(), expected);
    EXPECT_EQ(textOf(tavrin_mailing_csv, panel, c.q, c.status, c.site, c.sort), expected) << c.status << c.sort;
  }
  // Equal texts alone would not show that a step reaches the file; this looks for a line that ends
  // in the step's kind and date.
  EXPECT_NE(textOf(tavrin_mailing_csv, panel, "", "scheduled", "all", "").find(",scheduled,2026-06-01\r\n"),
            std::string::npos);
  EXPECT_EQ(tavrin_mailing_csv(-1, 0, 0, 0, 0), 0u);
  tavrin_close_panel(panel);
}

TEST(EngineOutreachTest, MailingRowIdsAreTheChoicesGapsInQueueOrder) {
  const std::int32_t panel = tavrin_open_panel(0);
  const tavrin::PanelPtr built = tavrin::buildPanel(0);
  // The call takes no sort, and its answer has no count record: each record is one row id.
  const auto idsOf = [&](const std::string& q, const std::string& status, const std::string& site) {
    const auto l = pass({q, status, site});
    std::vector<std::string> ids;
    for (const auto& record : output(tavrin_mailing_row_ids(panel, l[0], l[1], l[2]))) {
      EXPECT_EQ(record.size(), 1u);
      ids.push_back(record[0]);
    }
    return ids;
  };
  // The expected list is every CRC row whose status is actionable, picked here from the unfiltered
  // queue. The call has to drop the other rows by itself even when the status choice is "all".
  std::vector<std::string> gaps;
  for (const tavrin::QueueRow* row : tavrin::shownRows(*built, "", "all", "CRC"))
    if (tavrin::isActionable(row->status)) gaps.emplace_back(row->id);
  ASSERT_FALSE(gaps.empty());
  EXPECT_EQ(idsOf("", "all", "CRC"), gaps);
  EXPECT_EQ(idsOf("", "actionable", "all").size(), 3602u);
  EXPECT_TRUE(idsOf("", "satisfied", "all").empty());
  ASSERT_TRUE(setOutreach(panel, "2026-05-20", stepRecord(gaps[0], "scheduled", "2026-06-01", 1)));
  const std::vector<std::string> scheduled{gaps[0]};
  EXPECT_EQ(idsOf("", "scheduled", "all"), scheduled);
  // The first gap now has an appointment to come, so it moves from needs_action to scheduled and
  // the rest keep their order.
  const std::vector<std::string> needing = idsOf("", "needs_action", "CRC");
  EXPECT_EQ(needing, std::vector<std::string>(gaps.begin() + 1, gaps.end()));
  EXPECT_EQ(tavrin_mailing_row_ids(-1, 0, 0, 0), 0u);
  tavrin_close_panel(panel);
}

TEST(EngineOutreachTest, MailingFileNameTakesOnlyKnownChoicesAndADay) {
  const auto nameOf = [](const std::string& status, const std::string& site, const std::string& date) {
    const auto l = pass({status, site, date});
    // No panel handle is involved; the name depends on the three texts alone. A refusal has length
    // 0 and reads as an empty string.
    const std::uint32_t length = tavrin_mailing_file_name(l[0], l[1], l[2]);
    return std::string(tavrin_output(), length);
  };
  EXPECT_EQ(nameOf("overdue", "BREAST", "2026-12-15"), "tavrin-mailing-overdue-BREAST-2026-12-15.csv");
  EXPECT_EQ(nameOf("needs_action", "all", "2026-05-14"), "tavrin-mailing-needs_action-all-2026-05-14.csv");
  // Status and site must be known values, which keeps text such as "../x" out of the file name. An
  // empty status or site is not read as "all", and the day has to exist.
  const std::vector<std::string> refused[] = {{"overdue", "BREAST", "2026-12-32"}, {"overdue", "../x", "2026-12-15"},
                                              {"late", "all", "2026-12-15"},       {"", "all", "2026-12-15"},
                                              {"all", "", "2026-12-15"},           {"all", "all", ""}};
  for (const auto& r : refused) EXPECT_EQ(nameOf(r[0], r[1], r[2]), "") << r[0] << " " << r[1] << " " << r[2];
}

TEST(EngineOutreachTest, SiteCountsInOptionOrder) {
  const std::int32_t panel = tavrin_open_panel(0);
  // Each record holds the site's code, its label, its number of rows and its number of actionable
  // rows.
  const Records counts = output(tavrin_site_counts(panel));
  const Records options = output(tavrin_site_options(panel));
  ASSERT_EQ(counts.size(), options.size());
  int rows = 0, actionable = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    ASSERT_EQ(counts[i].size(), 4u);
    EXPECT_EQ(counts[i][0], options[i][0]);
    // Field 0 of the count record is the number of matches, so the site's totals are checked
    // against the queue filtered by that site.
    EXPECT_EQ(counts[i][2], shownOf(panel, "", "all", counts[i][0])[0][0]) << counts[i][0];
    EXPECT_EQ(counts[i][3], shownOf(panel, "", "actionable", counts[i][0])[0][0]) << counts[i][0];
    rows += std::stoi(counts[i][2]);
    actionable += std::stoi(counts[i][3]);
  }
  // The sums equal the whole panel's totals, so no row is missed or counted under two sites.
  EXPECT_EQ(rows, 4999);
  EXPECT_EQ(actionable, 3602);
  const auto breast = std::find_if(counts.begin(), counts.end(), [](const auto& c) { return c[0] == "BREAST"; });
  ASSERT_NE(breast, counts.end());
  EXPECT_EQ((*breast)[1], "Breast cancer (screening)");
  EXPECT_EQ(tavrin_site_counts(-1), 0u);
  EXPECT_EQ(tavrin_choice_counts(-1), 0u);
  tavrin_close_panel(panel);
}

}  // namespace
