/*
 * Checks the tables that describe a row's columns and the site lists drawn from a panel. The shown
 * fields read a row alone, through a text or an integer reader. The extra fields append to a line
 * and also take the outreach steps, which fill their last four columns. The site options and
 * counts must agree with the rows that the shown view returns for the same site.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tavrin/queue/extra_row_fields.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/shown_row_fields.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/queue/site_options.h"
#include "tavrin/worklist/days_overdue.h"

namespace tavrin {
namespace {

TEST(ShownRowFieldsTest, EachFieldHasADistinctNameAndTheReaderOfItsKind) {
  std::set<std::string_view> names;
  for (const ShownRowField& f : shownRowFields) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    const bool integer = f.kind == ShownRowField::Kind::integer;
    // Exactly one reader is set, and the kind tells which, so callers can pick by kind without
    // testing the pointer.
    EXPECT_EQ(f.integer != nullptr, integer) << f.name;
    EXPECT_EQ(f.text != nullptr, !integer) << f.name;
  }
}

TEST(ShownRowFieldsTest, ReadTheFirstActionableRowOfSeedZero) {
  const PanelPtr panel = buildPanel(0);
  const RowList rows = shownRows(*panel, "", "actionable", "all");
  ASSERT_FALSE(rows.empty());
  std::string line;
  for (const ShownRowField& f : shownRowFields)
    line += (f.integer ? std::to_string(f.integer(*rows[0])) : std::string(f.text(*rows[0]))) + "|";
  EXPECT_EQ(line,
            "p-0009-BREAST|Patel, Priya|300009|48|F|BREAST|Breast cancer (screening)|overdue|"
            "USPSTF biennial screening window \u00b7 TC lifetime ~27.0% \u00b7 BCRAT 5y 0.37%|98|");
}

// A bar follows each field, so an empty one still shows and cannot shift its neighbors unnoticed.
std::string extraFieldsOf(const QueueRow& row, const OutreachSteps& steps) {
  std::string line;
  for (const ExtraRowField& f : extraRowFields) {
    f.append(line, row, steps);
    line += "|";
  }
  return line;
}

TEST(ExtraRowFieldsTest, DatesClinicianAndTheRowsSteps) {
  const PanelPtr panel = buildPanel(0);
  const QueueRow& first = *panel->actionableRows.front();
  std::vector<std::string_view> names;
  for (const ExtraRowField& f : extraRowFields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"dueBy", "lastEvidenceOn", "daysOverdue", "pcp", "department",
                                                  "latestStep", "latestStepDate", "handling", "handlingDate"}));
  const std::string due(*first.dueBy.text());
  // Days are counted from the panel's fixed date, not from the day stored in the steps. That is
  // why this text stays the same below, where the steps have a later day.
  const std::string days = std::to_string(*daysOverdue(due, std::chrono::sys_days{syntheticPanelDate}));
  const std::string identity = due + "|" + std::string(first.lastEvidenceOn.text().value_or("")) + "|" + days + "|" +
                               std::string(first.pcpName()) + "|" + std::string(first.department()) + "|";
  // Without steps the last four fields are empty, which leaves four bars in a row.
  EXPECT_EQ(extraFieldsOf(first, {}), identity + "||||");

  OutreachSteps steps;
  steps.today = parseDay("2026-06-10");
  steps.add(first.id, {"scheduled", "2026-06-01", 3});
  steps.add(first.id, {"note", "", 4});
  // The note is the latest step but does not change the handling. The appointment of June 1 lies
  // before June 10, so it counts as passed and keeps its own date.
  EXPECT_EQ(extraFieldsOf(first, steps), identity + "note||appointment_passed|2026-06-01|");
  // A completed step takes over both pairs of fields, replacing the note as latest step and the
  // passed appointment as handling.
  steps.add(first.id, {"completed_elsewhere", "2026-06-09", 5});
  EXPECT_EQ(extraFieldsOf(first, steps), identity + "completed_elsewhere|2026-06-09|completed_elsewhere|2026-06-09|");
}

// Days overdue are empty without a due date and 0 before it, as the mailing counts them.
TEST(ExtraRowFieldsTest, DaysOverdueFollowTheDueDate) {
  const PanelPtr panel = buildPanel(0);
  // The field is taken by position, so the name check below stops the test if the table is
  // reordered.
  const ExtraRowField& days = extraRowFields[2];
  ASSERT_EQ(days.name, "daysOverdue");
  int undated = 0, notYet = 0, past = 0;
  for (const QueueRow& row : panel->allRows) {
    std::string text;
    days.append(text, row, {});
    // Dates are fixed-width year-month-day text, so comparing them as strings gives calendar
    // order. A due date equal to the panel's day, 2026-05-14, still counts as 0 days.
    if (!row.dueBy.text()) {
      ++undated;
      EXPECT_EQ(text, "") << row.id;
    } else if (*row.dueBy.text() >= "2026-05-14") {
      ++notYet;
      EXPECT_EQ(text, "0") << row.id;
    } else {
      ++past;
      EXPECT_GT(std::stoi(text), 0) << row.id;
    }
  }
  // Each of the three branches must have been reached, or its checks would have passed without
  // testing anything.
  EXPECT_GT(undated, 0);
  EXPECT_GT(notYet, 0);
  EXPECT_GT(past, 0);
}

TEST(SiteOptionsTest, DistinctCodesInCharacterOrder) {
  const PanelPtr panel = buildPanel(0);
  const std::vector<std::string_view> codes = siteOptions(*panel);
  ASSERT_EQ(codes.size(), 23u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  // In a sorted list equal codes would be neighbors, so finding no equal pair proves that all are
  // distinct.
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
  for (const QueueRow& row : panel->allRows)
    EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), row.siteCode())) << row.id;
}

TEST(SiteOptionsTest, CountsOfEachSiteInOptionOrder) {
  const PanelPtr panel = buildPanel(0);
  const std::vector<SiteCount> counts = siteCounts(*panel);
  const std::vector<std::string_view> codes = siteOptions(*panel);
  ASSERT_EQ(counts.size(), codes.size());
  int rows = 0, actionable = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].code, codes[i]);
    // The counts are compared with the length of the list the view gives for that site, so a
    // number beside a site matches what choosing it shows.
    EXPECT_EQ(static_cast<std::size_t>(counts[i].rows), shownRows(*panel, "", "all", codes[i]).size()) << codes[i];
    EXPECT_EQ(static_cast<std::size_t>(counts[i].actionable), shownRows(*panel, "", "actionable", codes[i]).size())
        << codes[i];
    rows += counts[i].rows;
    actionable += counts[i].actionable;
  }
  // The sites split the panel without overlap, so their counts add up to all rows and to all
  // actionable rows.
  EXPECT_EQ(rows, 4999);
  EXPECT_EQ(actionable, 3602);
  const auto breast = std::find_if(counts.begin(), counts.end(), [](const SiteCount& c) { return c.code == "BREAST"; });
  ASSERT_NE(breast, counts.end());
  EXPECT_EQ(breast->label, "Breast cancer (screening)");
}

}  // namespace
}  // namespace tavrin
