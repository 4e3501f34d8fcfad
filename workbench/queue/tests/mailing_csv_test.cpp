#include "tavrin/worklist/mailing_csv.h"
#include "tavrin/queue/worklist_rows.h"

#include <gtest/gtest.h>

#include <map>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/shown_rows.h"

namespace tavrin {
namespace {

const ScreeningSite mailingSiteA{.code = "A", .label = "M\u00e9ni\u00e8re \u2013 follow-up"};
const ScreeningSite mailingSiteB{.code = "B", .label = "=cmd()"};
const ScreeningSite mailingSiteC{.code = "C", .label = "Colon, rectum"};

QueueRow mailingRow(std::string_view id, int patientIndex, const ScreeningSite& site, ScreeningStatus status,
                    DateText dueBy) {
  QueueRow row;
  row.id = id;
  row.site = &site;
  row.patientIndex = static_cast<std::int16_t>(patientIndex);
  row.age = static_cast<std::uint8_t>(40 + patientIndex);
  row.sex = patientIndex == 0 ? 'F' : 'M';
  row.status = status;
  row.dueBy = dueBy;
  return row;
}

// Queue order: patient 3 (index 2) first, then patient 1 (index 0); patient 2
// (index 1) has only a satisfied row and no line.
const QueueRow mailingRows[] = {
    mailingRow("p-0003-A", 2, mailingSiteA, ScreeningStatus::overdue, makeDateText(2026, 4, 1)),
    mailingRow("p-0001-B", 0, mailingSiteB, ScreeningStatus::due, makeDateText(2026, 6, 1)),
    mailingRow("p-0003-B", 2, mailingSiteB, ScreeningStatus::overdue, makeDateText(2026, 3, 4)),
    mailingRow("p-0002-A", 1, mailingSiteA, ScreeningStatus::satisfied, DateText{}),
    mailingRow("p-0001-C", 0, mailingSiteC, ScreeningStatus::unknown, DateText{}),
};

std::string mailingOf(const LatestOutreachLookup& lookup) {
  std::vector<const QueueRow*> rows;
  for (const QueueRow& row : mailingRows) rows.push_back(&row);
  std::string csv;
  writeMailingCsv(rows, syntheticPanelDate, lookup, csv);
  return csv;
}

const std::string mailingHeader =
    "\xEF\xBB\xBF"
    "Family name,Given name,MRN,Age,Sex,Clinician,Department,Open gaps,Earliest due date,Days overdue,"
    "Latest outreach step,Latest outreach date\r\n";

TEST(MailingCsvTest, OneLinePerPatientWithGapsInFirstAppearanceOrder) {
  EXPECT_EQ(mailingOf(nullptr),
            mailingHeader +
                "Martinez,Ijeoma,300003,42,M,Dr. Colm Ardell,Internal Medicine,"
                "M\u00e9ni\u00e8re \u2013 follow-up; =cmd(),2026-03-04,71,,\r\n"
                "Rivera,Ana,300001,40,F,Dr. Tessa Marlow,Primary Care,\"'=cmd(); Colon, rectum\",2026-06-01,0,,\r\n");
  // The accent and the en dash are written as their UTF-8 bytes.
  EXPECT_NE(mailingOf(nullptr).find("M\xC3\xA9ni\xC3\xA8re \xE2\x80\x93 follow-up"), std::string::npos);
}

TEST(MailingCsvTest, LatestOutreachIsTheNewestRecordedOfThePatientsGapRows) {
  const std::map<std::string_view, OutreachStep> log{
      {"p-0003-A", {"letter_sent", "", 7, "2026-05-02"}},  // no date of its own: the day it was recorded
      {"p-0003-B", {"scheduled", "2026-06-20", 3}},
      {"p-0001-B", {"scheduled", "2026-07-01", 5, "2026-05-01"}},  // its own date
      {"p-0002-A", {"declined", "", 9}},                           // a satisfied row: not a gap
  };
  const LatestOutreachLookup lookup = [&](std::string_view rowId) -> std::optional<OutreachStep> {
    const auto it = log.find(rowId);
    if (it == log.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(mailingOf(lookup),
            mailingHeader +
                "Martinez,Ijeoma,300003,42,M,Dr. Colm Ardell,Internal Medicine,"
                "M\u00e9ni\u00e8re \u2013 follow-up; =cmd(),2026-03-04,71,letter_sent,2026-05-02\r\n"
                "Rivera,Ana,300001,40,F,Dr. Tessa Marlow,Primary Care,\"'=cmd(); Colon, rectum\",2026-06-01,0,"
                "scheduled,2026-07-01\r\n");
}

TEST(MailingCsvTest, AnEmptyChoiceIsTheHeaderAlone) {
  std::string csv;
  writeMailingCsv(RowList{}, syntheticPanelDate, nullptr, csv);
  EXPECT_EQ(csv, mailingHeader);
}

// Days overdue as of the panel's date agree with the rows' statuses: every
// patient of the overdue choice is overdue by at least the fortnight the draws
// start from, and no patient of the due choice is overdue.
TEST(MailingCsvTest, DaysOverdueAgreeWithTheSyntheticStatuses) {
  const auto daysOverdueOf = [](std::string_view status) {
    const PanelPtr p = buildPanel(3);
    std::string csv;
    writeMailingCsv(shownRows(*p, "", status, "all"), syntheticPanelDate, nullptr, csv);
    std::vector<int> days;
    for (std::size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2) {
      const std::string_view line(csv.data() + at, csv.find("\r\n", at) - at);
      // The two outreach columns are empty, so days overdue is the field before them.
      const std::string_view head = line.substr(0, line.size() - 2);
      days.push_back(std::stoi(std::string(head.substr(head.rfind(',') + 1))));
    }
    return days;
  };
  const std::vector<int> overdue = daysOverdueOf("overdue");
  ASSERT_FALSE(overdue.empty());
  for (int d : overdue) EXPECT_GE(d, 14);
  const std::vector<int> due = daysOverdueOf("due");
  ASSERT_FALSE(due.empty());
  for (int d : due) EXPECT_EQ(d, 0);
}

TEST(MailingCsvTest, FileNameSaysTheChoiceAndTheDay) {
  EXPECT_EQ(mailingFileName("overdue", "BREAST", "2026-12-15"), "tavrin-mailing-overdue-BREAST-2026-12-15.csv");
  EXPECT_EQ(mailingFileName("actionable", "all", "2026-05-14"), "tavrin-mailing-actionable-all-2026-05-14.csv");
}

}  // namespace
}  // namespace tavrin
