// The host's outreach commands at the bridge's edge: arguments read into the
// log's records and checked, rows checked against the seed's panel, the log's
// state in every answer.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "bridge/outreach_commands.h"
#include "bridge_said.h"
#include "outreach/login_name.h"
#include "outreach/outreach_service.h"
#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/queue/panel_cache.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A local calendar day counted from today, written YYYY-MM-DD.
std::string daysFromToday(int days) {
  // Adding on sys_days carries over month and year ends, and converting back gives a valid
  // calendar date: 2031-03-10 plus 30 days becomes 2031-04-09. A negative count gives a past day.
  const std::chrono::year_month_day day{std::chrono::sys_days(outreach::localToday()) + std::chrono::days(days)};
  char text[16];
  // The zero padding makes the fixed ten-character form; with the closing null it takes 11 of the
  // 16 bytes.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

// The log's service with the seed's commands as the bridge answers them.
struct SeedLog {
  // Builds the service in place from whatever the test passes: the log's path alone, the path and
  // a recorder's name, or those two and a function that gives today's date. With the path alone,
  // entries carry the login name and dates are checked against the local day.
  template <class... Arguments>
  explicit SeedLog(Arguments&&... arguments) : service(std::forward<Arguments>(arguments)...) {}
  // The wrappers hand the JSON arguments on unread, so a test can send a missing key or a wrong
  // type and see how the command itself answers.
  BridgeReply forPanel(const Json& args) { return seedOutreachCommand(service, OutreachCommand::forPanel, args); }
  BridgeReply forRow(const Json& args) { return seedOutreachCommand(service, OutreachCommand::forRow, args); }
  BridgeReply record(const Json& args) { return seedOutreachCommand(service, OutreachCommand::record, args); }
  BridgeReply recordRows(const Json& args) { return seedOutreachCommand(service, OutreachCommand::recordRows, args); }
  BridgeReply voidEntry(const Json& args) { return seedOutreachCommand(service, OutreachCommand::voidEntry, args); }
  // The export takes no seed: it covers the log as a whole, and a column of the CSV tells the
  // panels apart.
  BridgeReply exportCsv() { return outreachCsv(service); }
  std::chrono::year_month_day today() const { return service.today(); }
  OutreachService service;
};

// Gives each test a folder of its own, so event ids start from 1 and no test sees another's log.
// Services are locals of the test body and are therefore destroyed, with their hold on the log,
// before TearDown removes the folder.
class OutreachServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/outreach-service-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// Follows one step through all the ways of reading it: the answer to record, the row's history,
// the panel's latest list and the CSV export.
TEST_F(OutreachServiceTest, RecordsAStepAndAnswersWithTheRowsAndThePanelsState) {
  SeedLog service(folder / "outreach.sqlite");
  // Thirty days ahead stays valid whenever the test runs; a fixed date would one day fall into the
  // past and be refused.
  const std::string appointment = daysFromToday(30);
  // p-0009-BREAST is the first row of seed 0's queue.
  const auto recorded =
      service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "scheduled"}, {"date", appointment}});
  ASSERT_TRUE(recorded.ok) << recorded.value;
  EXPECT_EQ(recorded.value["kind"], "scheduled");
  // No note was sent, and the answer holds an empty text, not null. An entry that has not been
  // voided does carry null under voided.
  EXPECT_EQ(recorded.value["note"], "");
  EXPECT_TRUE(recorded.value["recordedAt"].get<std::string>().ends_with("Z"));
  EXPECT_EQ(recorded.value["recordedBy"], loginName());
  EXPECT_EQ(recorded.value["voided"], nullptr);

  const auto row = service.forRow({{"seed", 0}, {"rowId", "p-0009-BREAST"}});
  ASSERT_TRUE(row.ok);
  EXPECT_EQ(row.value["available"], true);
  ASSERT_EQ(row.value["events"].size(), 1u);
  EXPECT_EQ(row.value["events"][0]["date"], appointment);
  const auto panel = service.forPanel({{"seed", 0}});
  ASSERT_EQ(panel.value["latest"].size(), 1u);
  EXPECT_EQ(panel.value["latest"][0]["rowId"], "p-0009-BREAST");
  // The same log read for another seed stays empty, since events belong to the panel they were
  // recorded for.
  EXPECT_TRUE(service.forPanel({{"seed", 1}}).value["latest"].empty());

  const auto csv = service.exportCsv();
  ASSERT_TRUE(csv.ok);
  // Lines end in CRLF, and the 1 after the header is the id of the first event in a fresh log.
  EXPECT_TRUE(csv.value.get<std::string>().starts_with(
      "id,recordedAt,seed,rowId,kind,date,note,recordedBy,voidedAt,voidedBy,voidReason\r\n1,"));
}

// The date rules are the host's, checked against this machine's local date;
// the page shows the texts as they come.
TEST_F(OutreachServiceTest, ChecksDatesAgainstTheLocalDate) {
  SeedLog service(folder / "outreach.sqlite");
  // The date key is sent even when the text is empty. An empty date counts as none: contacted
  // accepts it, while completed_elsewhere is refused for lacking one.
  const auto step = [&](const char* kind, const std::string& date) {
    return service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", kind}, {"date", date}});
  };
  // The calls run while this array is being filled, so all the replies are in hand before the
  // first one is compared. 2026-02-30 shows that an impossible day is refused and not carried over
  // into March.
  const std::pair<BridgeReply, const char*> refused[] = {
      {step("scheduled", daysFromToday(-1)), "The appointment date must be today or later."},
      {step("deferred", daysFromToday(0)), "The deferral must end after today."},
      {step("completed_elsewhere", daysFromToday(1)), "The completion date must be today or earlier."},
      {step("completed_elsewhere", ""), "A completion elsewhere needs the date it was completed."},
      {step("contacted", daysFromToday(0)), "Only scheduled, deferred and completed-elsewhere steps take a date."},
      {step("scheduled", "2026-02-30"), "There is no date 2026-02-30."},
  };
  for (const auto& [reply, text] : refused) {
    EXPECT_FALSE(reply.ok) << text;
    EXPECT_EQ(said(reply), text);
  }
  // The nearest days each kind still accepts: today for an appointment, tomorrow for a deferral
  // and today for a completion. Together with the refusals above, they pin each limit to the exact
  // day.
  for (const auto& [kind, date] : {std::pair{"scheduled", daysFromToday(0)},
                                   {"deferred", daysFromToday(1)},
                                   {"completed_elsewhere", daysFromToday(0)},
                                   {"contacted", std::string()}}) {
    const auto reply = step(kind, date);
    EXPECT_TRUE(reply.ok) << kind << " " << date << ": " << reply.value;
  }
}

// The day the date rules take as today is the one the service is given,
// asked afresh at every call.
TEST_F(OutreachServiceTest, ChecksDatesAgainstTheDayItIsGiven) {
  // The service's function captures this variable by reference, so assigning to it moves the
  // service's today. It is declared first so that it outlives the service.
  std::chrono::year_month_day day = std::chrono::year{2031} / 3 / 10;
  SeedLog service(folder / "outreach.sqlite", "coordinator", [&day] { return day; });
  EXPECT_EQ(service.today(), std::chrono::year{2031} / 3 / 10);
  const auto step = [&](const char* kind, const char* date) {
    return service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", kind}, {"date", date}});
  };
  struct Case {
    const char* kind;
    const char* date;
    // Empty when the step has to be accepted; otherwise the exact text of the refusal.
    std::optional<std::string> refusal;
  };
  // With today at 2031-03-10, each kind is tried on both sides of its limit: an appointment fails
  // on the 9th and passes on the 10th, a deferral fails on the 10th and passes on the 11th, a
  // completion fails on the 11th and passes on the 10th.
  const Case cases[] = {
      {"scheduled", "2031-03-09", "The appointment date must be today or later."},
      {"scheduled", "2031-03-10", std::nullopt},
      {"deferred", "2031-03-10", "The deferral must end after today."},
      {"deferred", "2031-03-11", std::nullopt},
      {"completed_elsewhere", "2031-03-11", "The completion date must be today or earlier."},
      {"completed_elsewhere", "2031-03-10", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto reply = step(c.kind, c.date);
    EXPECT_EQ(reply.ok, !c.refusal) << c.kind << " " << c.date << ": " << reply.value;
    if (c.refusal) {
      EXPECT_EQ(said(reply), *c.refusal);
    }
  }
  // Moves today two days on under the same service. An appointment on the 11th, which would have
  // been in the future before, is now yesterday; a completion on the 12th, then still to come, is
  // now accepted.
  day = std::chrono::year{2031} / 3 / 12;
  EXPECT_EQ(said(step("scheduled", "2031-03-11")), "The appointment date must be today or later.");
  EXPECT_TRUE(step("completed_elsewhere", "2031-03-12").ok);
  // The command for many rows has to follow the moved day too: a deferral to the 12th ends today,
  // not after it.
  EXPECT_TRUE(said(service.recordRows(
                       {{"seed", 0}, {"rowIds", {"p-0009-BREAST"}}, {"kind", "deferred"}, {"date", "2031-03-12"}}))
                  .get<std::string>()
                  .starts_with("The deferral must end after today."));
}

// Beside each row's latest event, the panel answers its current step: the
// latest standing event that is not a note, since a note changes no step.
TEST_F(OutreachServiceTest, AnswersEachRowsCurrentStepBesideItsLatestEvent) {
  SeedLog service(folder / "outreach.sqlite");
  // Returns the recorded entry whole, so the panel's lists can be compared with it field by field.
  // The check inside is an EXPECT because ASSERT returns without a value, which a lambda that
  // returns JSON cannot do.
  const auto step = [&](const char* rowId, const char* kind) {
    const auto reply = service.record({{"seed", 0}, {"rowId", rowId}, {"kind", kind}, {"note", kind}});
    EXPECT_TRUE(reply.ok) << reply.value;
    return reply.value;
  };
  // The order of these calls is what the test rests on: in p-0009-BREAST the note is newer than
  // declined, and declined is newer than contacted. p-0001-SKIN gets nothing but a note.
  const Json contacted = step("p-0009-BREAST", "contacted");
  const Json declined = step("p-0009-BREAST", "declined");
  const Json note = step("p-0009-BREAST", "note");
  const Json onlyNote = step("p-0001-SKIN", "note");

  auto panel = service.forPanel({{"seed", 0}}).value;
  EXPECT_EQ(panel["available"], true);
  // Each row appears once in latest, whatever the kind of its last event. p-0001-SKIN is missing
  // from current because its only event is a note.
  EXPECT_EQ(panel["latest"], Json({onlyNote, note}));
  // Json::array is spelled out because braces around a single JSON value may be read as a copy of
  // that value instead of a list with one element.
  EXPECT_EQ(panel["current"], Json::array({declined}));

  // Voiding declined leaves latest as it was, since the note is still the newest event, but moves
  // current back to contacted, the standing step before it.
  ASSERT_TRUE(
      service.voidEntry({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", declined["id"]}, {"reason", "misread"}})
          .ok);
  panel = service.forPanel({{"seed", 0}}).value;
  EXPECT_EQ(panel["latest"], Json({onlyNote, note}));
  EXPECT_EQ(panel["current"], Json::array({contacted}));
  // A panel without events answers with empty lists, not with null or missing keys.
  EXPECT_EQ(said(service.forPanel({{"seed", 1}})),
            Json({{"available", true}, {"latest", Json::array()}, {"current", Json::array()}}));
}

// Many rows at once, as "Mark letter sent" after a mailing: the same step for
// each row, checked as one step is, written all together or not at all.
TEST_F(OutreachServiceTest, RecordsTheSameStepForManyRowsAllOrNone) {
  // Today is held at 2031-03-10, so the refused appointment on 2031-03-09 below is yesterday on
  // whatever day the test runs.
  SeedLog service(folder / "outreach.sqlite", "coordinator", [] { return std::chrono::year{2031} / 3 / 10; });
  // The ids of all rows in seed 0's panel. Their number is used three times: as the limit in the
  // error text, as the length the oversized list exceeds by one, and as the count expected from
  // the last batch.
  const auto panelRows = [] {
    std::vector<std::string> ids;
    for (const QueueRow& row : buildPanel(0)->allRows) ids.emplace_back(row.id);
    return ids;
  }();
  // Counts rows that have an event, not events: a second step for the same row leaves it
  // unchanged.
  const auto count = [&] { return service.forPanel({{"seed", 0}}).value["latest"].size(); };

  const Json mailing = {
      {"seed", 0}, {"rowIds", {"p-0001-SKIN", "p-0009-BREAST"}}, {"kind", "letter_sent"}, {"note", "spring mailing"}};
  const auto sent = service.recordRows(mailing);
  ASSERT_TRUE(sent.ok) << sent.value;
  // The answer is just the number of rows written; the entries themselves have to be read back
  // through the panel.
  EXPECT_EQ(said(sent), Json({{"recorded", 2}}));
  const auto latest = service.forPanel({{"seed", 0}}).value["latest"];
  ASSERT_EQ(latest.size(), 2u);
  for (const Json& e : latest) {
    EXPECT_EQ(e["kind"], "letter_sent");
    EXPECT_EQ(e["note"], "spring mailing");
    EXPECT_EQ(e["recordedBy"], "coordinator");
  }

  // Parentheses choose the constructor that repeats a value, here one time more than the panel has
  // rows. The list is also full of duplicates, yet the expected error is about its length, so the
  // length has to be checked before repeats.
  const Json tooMany(panelRows.size() + 1, "p-0009-BREAST");
  // Where a request is wrong in more than one way, the expected text fixes which check speaks
  // first. For the list p-0009-BREAST, x, x it is the unknown row x, not the repeat of x.
  const std::pair<Json, std::string> refused[] = {
      {{{"seed", 0}, {"kind", "letter_sent"}}, "rowIds must be a list of texts"},
      {{{"seed", 0}, {"rowIds", "p-0009-BREAST"}, {"kind", "letter_sent"}}, "rowIds must be a list of texts"},
      {{{"seed", 0}, {"rowIds", Json::array()}, {"kind", "letter_sent"}}, "rowIds must name at least one row"},
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST", 10}}, {"kind", "letter_sent"}}, "rowIds must be a list of texts"},
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST", "p-0001-SKIN", "p-0009-BREAST"}}, {"kind", "letter_sent"}},
       "rowIds names row 'p-0009-BREAST' more than once"},
      {{{"seed", 0}, {"rowIds", tooMany}, {"kind", "letter_sent"}},
       "rowIds names more rows than the panel of seed 0 has (" + std::to_string(panelRows.size()) + ")"},
      {{{"seed", -1}, {"rowIds", {"p-0009-BREAST"}}, {"kind", "letter_sent"}},
       "seed must be a whole number from 0 to 1000000000"},
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST"}}}, "kind must be a text"},
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST"}}, {"kind", "emailed"}},
       "unknown outreach kind; one of contacted, "
       "letter_sent, scheduled, declined, deferred, "
       "completed_elsewhere, note"},
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST"}}, {"kind", "letter_sent"}, {"note", 5}}, "note must be a text"},
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST"}}, {"kind", "scheduled"}, {"date", "2031-03-09"}},
       "The appointment date must be today or later."},
      // every row is checked before anything is written: the last one refuses them all
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST", "p-0001-SKIN", "p-0009-LUNG"}}, {"kind", "contacted"}},
       "the panel of seed 0 has no row 'p-0009-LUNG'"},
      {{{"seed", 1}, {"rowIds", {"p-0009-BREAST"}}, {"kind", "contacted"}},
       "the panel of seed 1 has no row 'p-0009-BREAST'"},
      {{{"seed", 0}, {"rowIds", {"p-0009-BREAST", "x", "x"}}, {"kind", "contacted"}},
       "the panel of seed 0 has no row 'x'"},
  };
  for (const auto& [args, error] : refused) {
    const auto reply = service.recordRows(args);
    EXPECT_FALSE(reply.ok) << error;
    EXPECT_EQ(said(reply), error);
  }
  // Several refused batches used the kind contacted and began with a valid row, so a single
  // occurrence in the export would mean a batch had been written in part.
  EXPECT_EQ(service.exportCsv().value.get<std::string>().find("contacted"), std::string::npos);
  // Still the two rows of the mailing; none of the refused batches added another.
  EXPECT_EQ(count(), 2u);

  // Every row of the panel at once.
  const auto started = std::chrono::steady_clock::now();
  // Two of these rows already have a letter from the mailing. They are recorded again and counted
  // in the answer, while the number of rows with a latest event comes to exactly the panel's size.
  const auto all = service.recordRows({{"seed", 0}, {"rowIds", panelRows}, {"kind", "letter_sent"}});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(all.ok) << all.value;
  EXPECT_EQ(all.value["recorded"], panelRows.size());
  EXPECT_EQ(count(), panelRows.size());
  // A few tens of milliseconds in a release build, near two seconds under the
  // sanitizers on a busy machine; a synced write per row would take many
  // seconds either way.
  EXPECT_LT(took.count(), 5000);
}

// Voiding appends a correction: the step stays in the row's history with its
// void, and the row's latest step is the one before it.
TEST_F(OutreachServiceTest, VoidsAStepAndKeepsItInTheHistory) {
  SeedLog service(folder / "outreach.sqlite", "coordinator");
  const Json row = {{"seed", 0}, {"rowId", "p-0009-BREAST"}};
  // Ids count up from 1 in a fresh log, so contacted becomes entry 1 and declined entry 2, the
  // numbers used from here on.
  ASSERT_TRUE(service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "contacted"}}).ok);
  ASSERT_TRUE(service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "declined"}}).ok);
  const auto voided =
      service.voidEntry({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 2}, {"reason", "wrong patient"}});
  ASSERT_TRUE(voided.ok) << voided.value;
  // The answer is the voided entry itself, with its id and kind unchanged and the void's time,
  // author and reason added.
  EXPECT_EQ(voided.value["id"], 2);
  EXPECT_EQ(voided.value["kind"], "declined");
  EXPECT_EQ(voided.value["voided"]["by"], "coordinator");
  EXPECT_EQ(voided.value["voided"]["reason"], "wrong patient");
  EXPECT_TRUE(voided.value["voided"]["at"].get<std::string>().ends_with("Z"));

  // The history lists the newest event first: index 0 is the voided entry 2, and index 1 is the
  // standing entry 1.
  const auto history = service.forRow(row).value["events"];
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["voided"], voided.value["voided"]);
  EXPECT_EQ(history[1]["voided"], nullptr);
  // The panel passes over the voided entry, so contacted is the row's latest again.
  EXPECT_EQ(service.forPanel({{"seed", 0}}).value["latest"][0]["kind"], "contacted");

  // An entry can be voided once, and only through its own row: entry 1 exists, but asking for it
  // under p-0010-LUNG finds nothing. A blank reason and a missing one get the same answer, while a
  // reason of the wrong type gets another. The id has to be a JSON whole number, so 1.5 and the
  // text "1" are both refused.
  const std::pair<Json, std::string> refused[] = {
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 2}, {"reason", "again"}}, "Entry 2 is already voided."},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 99}, {"reason", "x"}}, "This row has no entry 99."},
      {{{"seed", 0}, {"rowId", "p-0010-LUNG"}, {"eventId", 1}, {"reason", "x"}}, "This row has no entry 1."},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 1}, {"reason", "  "}},
       "Give the reason for voiding the entry."},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 1}}, "Give the reason for voiding the entry."},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 1}, {"reason", "a\x1b[2J"}},
       "The reason must not contain control characters other than tab and line break."},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 1.5}, {"reason", "x"}},
       "eventId must be a whole number from 1"},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", "1"}, {"reason", "x"}},
       "eventId must be a whole number from 1"},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", 1}, {"reason", 5}}, "reason must be a text"},
      {{{"rowId", "p-0009-BREAST"}, {"eventId", 1}, {"reason", "x"}},
       "seed must be a whole number from 0 to 1000000000"},
  };
  for (const auto& [args, error] : refused) {
    const auto reply = service.voidEntry(args);
    EXPECT_FALSE(reply.ok) << args;
    EXPECT_EQ(said(reply), error) << args;
  }
  // Most of the refused requests named entry 1; it must come through them without a void.
  EXPECT_EQ(service.forRow(row).value["events"][1]["voided"], nullptr);
}

// A log that goes bad while open is reported, not shown in part: the row and
// the panel say the log is unavailable and why, the export writes nothing.
TEST_F(OutreachServiceTest, ALogThatCannotBeReadToTheEndIsReported) {
  const fs::path file = folder / "outreach.sqlite";
  {
    // 200 notes of 500 characters put at least 100,000 bytes into the file, so the stretch
    // overwritten below lies within it. The writer goes out of scope before the service under test
    // opens the log.
    SeedLog writer(file);
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(
          writer.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", std::string(500, 'n')}})
              .ok);
    }
  }
  SeedLog service(file);
  const Json row = {{"seed", 0}, {"rowId", "p-0009-BREAST"}};
  // Proves that the log reads whole while undamaged, so that the later failure can only come from
  // the overwritten bytes. It also leaves the service with an open connection.
  ASSERT_EQ(service.forRow(row).value["events"].size(), 200u);
  {
    std::fstream damaged(file, std::ios::binary | std::ios::in | std::ios::out);
    // Skips 49,152 bytes and overwrites the next 4,096. The start of the file, where SQLite keeps
    // its header, stays as it was, so the file still counts as a database and the damage shows
    // only when reading gets that far.
    damaged.seekp(4096 * 12);
    const std::string garbage(4096, '\x5a');
    damaged.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  // Another writer appends, so the service's cached pages are read again.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The row goes to another panel, seed:1, so it could not change the history of the row under
  // test; its only purpose is the write itself.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO outreach_event (panel, row_id, kind, note, recorded_at) "
                         "VALUES ('seed:1', 'p-0001-LUNG', 'note', 'x', 't')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string reason = "the outreach log cannot be read: the outreach log file is damaged";
  // The answer has no events key at all, so the entries read before the damaged place cannot be
  // taken for the whole history.
  EXPECT_EQ(said(service.forRow(row)), Json({{"available", false}, {"reason", reason}}));
  // The export has no field for an unavailable log, so here the same reason comes back as a failed
  // reply.
  const auto csv = service.exportCsv();
  EXPECT_FALSE(csv.ok);
  EXPECT_EQ(said(csv), reason + "; nothing was exported");
}

TEST_F(OutreachServiceTest, RefusesBadArgumentsWithoutWriting) {
  SeedLog service(folder / "outreach.sqlite");
  // Covers missing keys, wrong types, a fractional seed and a row that the seed's panel does not
  // have.
  const std::pair<Json, std::string> cases[] = {
      {{{"rowId", "p-0009-BREAST"}, {"kind", "note"}}, "seed must be a whole number from 0 to 1000000000"},
      {{{"seed", "0"}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}}, "seed must be a whole number"},
      {{{"seed", 0}, {"rowId", 9}, {"kind", "note"}}, "rowId must be a text"},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}}, "kind must be a text"},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", 5}}, "note must be a text"},
      {{{"seed", 0}, {"rowId", "p-0009-LUNG"}, {"kind", "note"}}, "the panel of seed 0 has no row 'p-0009-LUNG'"},
      {{{"seed", 0.5}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}}, "seed must be a whole number"},
  };
  for (const auto& [args, error] : cases) {
    const auto reply = service.record(args);
    EXPECT_FALSE(reply.ok) << args;
    // Only the beginning is compared: "seed must be a whole number" also matches the longer text
    // that goes on to name the range.
    EXPECT_TRUE(said(reply).get<std::string>().starts_with(error)) << args << " → " << reply.value;
  }
  // Read after all the refusals, the row must still have no events; an argument error found too
  // late would show here.
  EXPECT_TRUE(service.forRow({{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"].empty());
}

TEST_F(OutreachServiceTest, AnUnusableFileLeavesTheLogUnavailableAndUntouched) {
  const fs::path file = folder / "outreach.sqlite";
  { std::ofstream(file) << "a text file where the log should be\n"; }
  SeedLog service(file);
  const auto panel = service.forPanel({{"seed", 0}});
  // An unavailable log is a normal answer when reading, with available set to false and the reason
  // beside it. Writing to the same log is a failed reply, because the step would otherwise be lost
  // unnoticed.
  ASSERT_TRUE(panel.ok);
  EXPECT_EQ(said(panel), Json({{"available", false}, {"reason", "the outreach log file is not a database"}}));
  const auto recorded = service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}});
  EXPECT_FALSE(recorded.ok);
  EXPECT_EQ(said(recorded), "the outreach log is unavailable: the outreach log file is not a database");
  const auto rows = service.recordRows({{"seed", 0}, {"rowIds", {"p-0009-BREAST"}}, {"kind", "note"}});
  EXPECT_FALSE(rows.ok);
  EXPECT_EQ(said(rows), "the outreach log is unavailable: the outreach log file is not a database");
  // The foreign file has to keep its exact text: neither the read nor the two attempts to record
  // may replace it with a new log.
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a text file where the log should be\n");
}

// A log that could not be opened is tried again on the next call: once the
// lock is released or the folder exists, recording works without a restart.
// A panel nobody has worked has no log: reading it makes no file, and the
// first step recorded makes one that only its owner can read.
TEST_F(OutreachServiceTest, ReadingALogNobodyWroteMakesNoFile) {
  const fs::path log = folder / "never.sqlite";
  SeedLog service(log);
  // A missing file reads as an empty log that is available, unlike a file that is there but cannot
  // be used.
  EXPECT_EQ(said(service.forPanel({{"seed", 0}})),
            Json({{"available", true}, {"latest", Json::array()}, {"current", Json::array()}}));
  EXPECT_EQ(service.forRow({{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"], Json::array());
  const auto csv = service.exportCsv();
  ASSERT_TRUE(csv.ok);
  const std::string text = csv.value.get<std::string>();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;  // the header alone
  // Checked after the panel, the row and the export have each been read, and before the first
  // record, which is what creates the file.
  EXPECT_FALSE(fs::exists(log));
  ASSERT_TRUE(service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", "n"}}).ok);
  // Compares the whole permission set, so any bit for the group or for others fails the test, as
  // does an execute bit.
  EXPECT_EQ(fs::status(log).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(OutreachServiceTest, OpensTheLogAgainOnceItCanBeUsed) {
  const Json step = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", "after the lock"}};
  const fs::path locked = folder / "outreach.sqlite";
  { SeedLog(locked).forPanel({{"seed", 0}}); }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(locked.c_str(), &holder), SQLITE_OK);
  // BEGIN EXCLUSIVE takes the lock at once, without waiting for a first write. In the exclusive
  // locking mode SQLite keeps its locks when a transaction ends, so the COMMIT below does not free
  // the file; closing the connection does.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  SeedLog service(locked);
  EXPECT_EQ(said(service.forPanel({{"seed", 0}})),
            Json({{"available", false}, {"reason", "the outreach log is locked by another program"}}));
  EXPECT_FALSE(service.record(step).ok);
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // The same service object that was refused a moment ago; it has to try opening the log again by
  // itself.
  const auto recorded = service.record(step);
  ASSERT_TRUE(recorded.ok) << recorded.value;
  EXPECT_EQ(service.forPanel({{"seed", 0}}).value["latest"][0]["note"], "after the lock");

  // The parent folder does not exist yet. The service creates the log file when it first records,
  // but not the folder around it.
  const fs::path later = folder / "made-later" / "outreach.sqlite";
  SeedLog waiting(later);
  // Nothing recorded yet: nothing to read, and no file is made for reading.
  EXPECT_EQ(said(waiting.forRow({{"seed", 0}, {"rowId", "p-0009-BREAST"}})),
            Json({{"available", true}, {"events", Json::array()}}));
  EXPECT_FALSE(waiting.record(step).ok);  // its folder is not there yet
  fs::create_directory(later.parent_path());
  ASSERT_TRUE(waiting.record(step).ok);
  // One event, not two: the step refused while the folder was missing is dropped, not kept and
  // written later.
  EXPECT_EQ(waiting.forRow({{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"].size(), 1u);
}

// Entries carry the login name of the user the program runs as; a user the
// user database does not know is named by the number.
TEST(LoginNameTest, NamesTheUserOrItsNumber) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(loginName(), entry->pw_name);
  constexpr uid_t unknown = 54321;
  // Only root can switch to any user id it likes, and the id must have no entry for the number to
  // be used. Otherwise the second half is skipped.
  if (getpwuid(unknown) || geteuid() != 0) GTEST_SKIP() << "no user without an entry to become";
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  // The switch happens in a child because a root process that gives up its user id with setuid
  // cannot take it back, which would affect the tests that follow.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit status: 2 when the switch failed, 3 when the name was not
    // written in full. It leaves with _exit so that it does not run the parent's exit handlers or
    // flush copied output buffers.
    if (setuid(unknown) != 0) _exit(2);
    // The parent has already asked for its own name, so a result remembered from that call would
    // show up here as the wrong user.
    const std::string name = loginName();
    _exit(write(report[1], name.data(), name.size()) == static_cast<ssize_t>(name.size()) ? 0 : 3);
  }
  // The parent has to close its own writing end before it reads; otherwise a child that ends
  // without writing would leave the read waiting forever.
  close(report[1]);
  char buffer[64];
  const ssize_t n = read(report[0], buffer, sizeof buffer);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A failed read gives -1, which becomes an empty text here instead of a huge length.
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "54321");
}

}  // namespace
}  // namespace tavrin::desktop
