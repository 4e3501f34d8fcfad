// Which outreach events are refused before anything is written, and why.
#include <gtest/gtest.h>
#include <ctime>

#include <span>

#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/outreach/outreach_event.h"

namespace tavrin::outreach {
namespace {

// The longest row id there can be: a FHIR id of 64 characters and "-CERVICAL".
const std::string longestRow = std::string(64, 'a') + "-CERVICAL";

const RowExists rowsOfSeed7 = [](const PanelKey& panel, std::string_view id) {
  return panel.seed == 7u && (id == "p-0001-BREAST" || id == "p-0002-LUNG" || id == longestRow);
};

// The local calendar day the checks take as today.
constexpr std::chrono::year_month_day today = std::chrono::year{2026} / 12 / 15;

struct Case {
  const char* what;
  NewOutreachEvent event;
  const char* problem;  // the reason, or its start for the texts that name a value
};

// The text of a problem, or nothing.
std::optional<std::string> messageOf(const std::optional<OutreachProblem>& problem) {
  return problem ? std::optional(problem->message) : std::nullopt;
}

void expectRefused(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const auto problem = outreachEventProblem(c.event, today, rowsOfSeed7);
    ASSERT_TRUE(problem) << c.what;
    EXPECT_TRUE(problem->message.starts_with(c.problem)) << c.what << ": " << problem->message;
  }
}

TEST(OutreachEventTest, RefusesWhatCannotBeRecordedWithItsReason) {
  const NewOutreachEvent valid{seedPanel(7), "p-0001-BREAST", "scheduled", "2027-02-28", "booked by phone"};
  EXPECT_EQ(messageOf(outreachEventProblem(valid, today, rowsOfSeed7)), std::nullopt);

  const std::string longNote(1001, 'x');
  const Case cases[] = {
      {"row of an imported panel",
       {importedPanel("00112233aabbccdd", "Clinic March"), "p-0001-BREAST", "note", {}, ""},
       "the panel Clinic March has no row 'p-0001-BREAST'"},
      {"row id not UTF-8 on an imported panel",
       {importedPanel("00112233aabbccdd", "Clinic March"), "p-\xff", "note", {}, ""},
       "the panel Clinic March has no such row"},
      {"kind not in the list", {seedPanel(7), "p-0001-BREAST", "emailed", {}, ""}, "unknown outreach kind"},
      {"kind in capitals", {seedPanel(7), "p-0001-BREAST", "NOTE", {}, ""}, "unknown outreach kind"},
      {"note of 1001 characters",
       {seedPanel(7), "p-0001-BREAST", "note", {}, longNote},
       "The note must be at most 1,000 characters."},
      {"note not UTF-8", {seedPanel(7), "p-0001-BREAST", "note", {}, "caf\xe9"}, "the note must be valid UTF-8"},
      {"note with a surrogate",
       {seedPanel(7), "p-0001-BREAST", "note", {}, "\xed\xa0\x80"},
       "the note must be valid UTF-8"},
      {"row of another seed",
       {seedPanel(8), "p-0001-BREAST", "note", {}, ""},
       "the panel of seed 8 has no row 'p-0001-BREAST'"},
      {"unknown row", {seedPanel(7), "p-0003-SKIN", "note", {}, ""}, "the panel of seed 7 has no row 'p-0003-SKIN'"},
      {"row id not UTF-8", {seedPanel(7), "p-\xff", "note", {}, ""}, "the panel of seed 7 has no such row"},
      {"row id longer than any",
       {seedPanel(7), "a" + longestRow, "note", {}, ""},
       "the panel of seed 7 has no such row"},
  };
  expectRefused(cases);
  EXPECT_EQ(messageOf(outreachEventProblem({seedPanel(7), longestRow, "note", {}, ""}, today, rowsOfSeed7)),
            std::nullopt);

  // The limit itself is accepted: 1000 characters of several bytes each.
  std::string wideNote;
  for (int i = 0; i < 1000; ++i) wideNote += "\u00e9";
  EXPECT_EQ(messageOf(outreachEventProblem({seedPanel(7), "p-0002-LUNG", "note", {}, wideNote}, today, rowsOfSeed7)),
            std::nullopt);
}

// Three kinds take a date and need it, each on its side of today; the others
// take none. A date is written YYYY-MM-DD and must be on the calendar.
TEST(OutreachEventTest, ChecksEachKindsDateAgainstToday) {
  struct Dated {
    const char* kind;
    std::optional<std::string> date;
    std::optional<std::string> problem;
  };
  const Dated cases[] = {
      {"scheduled", std::nullopt, "A scheduled step needs the appointment date."},
      {"scheduled", "2026-12-14", "The appointment date must be today or later."},
      {"scheduled", "2026-12-15", std::nullopt},
      {"scheduled", "2031-06-01", std::nullopt},
      {"deferred", std::nullopt, "A deferral needs the date it lasts until."},
      {"deferred", "2026-12-15", "The deferral must end after today."},
      {"deferred", "2026-01-01", "The deferral must end after today."},
      {"deferred", "2026-12-16", std::nullopt},
      {"completed_elsewhere", std::nullopt, "A completion elsewhere needs the date it was completed."},
      {"completed_elsewhere", "2026-12-16", "The completion date must be today or earlier."},
      {"completed_elsewhere", "2026-12-15", std::nullopt},
      {"completed_elsewhere", "1998-03-09", std::nullopt},
      {"contacted", "2026-12-15", "Only scheduled, deferred and completed-elsewhere steps take a date."},
      {"letter_sent", "2026-12-20", "Only scheduled, deferred and completed-elsewhere steps take a date."},
      {"declined", "x", "Only scheduled, deferred and completed-elsewhere steps take a date."},
      {"note", "2026-12-15", "Only scheduled, deferred and completed-elsewhere steps take a date."},
      {"contacted", std::nullopt, std::nullopt},
      {"scheduled", "2027-1-05", "Write the date as YYYY-MM-DD."},
      {"scheduled", "05/01/2027", "Write the date as YYYY-MM-DD."},
      {"scheduled", "2027-01-05 ", "Write the date as YYYY-MM-DD."},
      {"scheduled", "", "Write the date as YYYY-MM-DD."},
      {"scheduled", "２０２７-01-05", "Write the date as YYYY-MM-DD."},
      {"scheduled", "2026-02-30", "There is no date 2026-02-30."},
      {"deferred", "2027-02-29", "There is no date 2027-02-29."},
      {"deferred", "2027-13-01", "There is no date 2027-13-01."},
      {"completed_elsewhere", "2026-04-00", "There is no date 2026-04-00."},
      {"scheduled", "2028-02-29", std::nullopt},
      {"completed_elsewhere", "2000-02-29", std::nullopt},
  };
  for (const Dated& c : cases) {
    const NewOutreachEvent event{seedPanel(7), "p-0001-BREAST", c.kind, c.date, ""};
    EXPECT_EQ(messageOf(outreachEventProblem(event, today, rowsOfSeed7)), c.problem)
        << c.kind << " " << c.date.value_or("-");
  }
  EXPECT_TRUE(kindTakesDate("completed_elsewhere"));
  EXPECT_FALSE(kindTakesDate("note"));
}

// Each problem names the field it concerns and what went wrong, so that no
// one has to read its text to place it.
TEST(OutreachEventTest, NamesTheFieldOfEachProblem) {
  struct Named {
    NewOutreachEvent event;
    const char* field;
    OutreachFault fault;
  };
  const Named cases[] = {
      {{seedPanel(7), "p-0001-BREAST", "emailed", {}, ""}, "kind", OutreachFault::argument},
      {{seedPanel(7), "p-0001-BREAST", "scheduled", {}, ""}, "date", OutreachFault::argument},
      {{seedPanel(7), "p-0001-BREAST", "scheduled", "2027-1-5", ""}, "date", OutreachFault::argument},
      {{seedPanel(7), "p-0001-BREAST", "note", "2027-01-05", ""}, "date", OutreachFault::argument},
      {{seedPanel(7), "p-0001-BREAST", "note", {}, "caf\xe9"}, "note", OutreachFault::argument},
      {{seedPanel(7), "p-0001-BREAST", "note", {}, "a\rb"}, "note", OutreachFault::argument},
      {{seedPanel(7), "p-0009-BREAST", "note", {}, ""}, "rowId", OutreachFault::notFound},
  };
  for (const Named& c : cases) {
    const auto problem = outreachEventProblem(c.event, today, rowsOfSeed7);
    ASSERT_TRUE(problem) << c.event.kind;
    EXPECT_EQ(problem->field, c.field) << problem->message;
    EXPECT_EQ(problem->fault, c.fault) << problem->message;
  }
  for (const char* reason : {"", " \t", "a\rb"}) EXPECT_EQ(voidReasonProblem(reason)->field, "reason") << reason;
  EXPECT_EQ(voidReasonProblem("misclicked"), std::nullopt);
}

// A day written for the page reads back as the same day, with leading zeros.
TEST(OutreachEventTest, WritesADayAsItIsRead) {
  using namespace std::chrono;
  const std::pair<year_month_day, const char*> cases[] = {
      {year{2026} / 12 / 15, "2026-12-15"},
      {year{2027} / 1 / 5, "2027-01-05"},
      {year{2028} / 2 / 29, "2028-02-29"},
      {year{987} / 6 / 1, "0987-06-01"},
  };
  for (const auto& [day, text] : cases) {
    EXPECT_EQ(writeDate(day), text);
    EXPECT_EQ(readDate(text).day, day) << text;
  }
}

// The local day of a recording time: the UTC time read, then the local
// calendar's day of that instant; anything but the event's own form is refused.
TEST(OutreachEventTest, ReadsTheLocalDayOfARecordingTime) {
  using namespace std::chrono;
  const std::string noon = "2026-12-15T12:00:00.000Z";
  std::tm local{};
  const std::time_t at = system_clock::to_time_t(sys_days{year{2026} / 12 / 15} + hours{12});
  localtime_r(&at, &local);
  EXPECT_EQ(localDayOf(noon), year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday);
  for (const char* bad : {"", "2026-12-15", "2026-12-15 12:00:00Z", "2026-02-30T12:00:00.000Z", "2026-12-15T1x:00:00Z"})
    EXPECT_EQ(localDayOf(bad), std::nullopt) << bad;
}

// A note keeps tab and line feed; every other control character (one that
// would end a line, overwrite it or drive a terminal) is refused.
TEST(OutreachEventTest, RefusesControlCharactersInNotesButTabAndLineFeed) {
  const std::string refused[] = {
      "a\rb", "a\r\nb", "\x1b[2J", "bell\a", std::string("a\0b", 3), "a\x7f", "a\xc2\x80", "a\xc2\x85", "a\xc2\x9f",
  };
  for (const std::string& note : refused) {
    EXPECT_EQ(messageOf(outreachEventProblem({seedPanel(7), "p-0001-BREAST", "note", {}, note}, today, rowsOfSeed7)),
              "The note must not contain control characters other than tab and line break.")
        << note;
  }
  for (const char* note : {"first line\nsecond\tcolumn", "a\xc2\xa0no-break space", "\xe2\x80\xa8 line separator"})
    EXPECT_EQ(messageOf(outreachEventProblem({seedPanel(7), "p-0001-BREAST", "note", {}, note}, today, rowsOfSeed7)),
              std::nullopt)
        << note;
}

}  // namespace
}  // namespace tavrin::outreach
