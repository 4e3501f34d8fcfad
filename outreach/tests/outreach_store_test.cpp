// The outreach log's file: appending, reading back, versions, and files that
// cannot serve as the log, which stay untouched.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrin/outreach/outreach_store.h"

namespace tavrin::outreach {
namespace {

namespace fs = std::filesystem;

// Stands in for the panels: a row exists if its id starts with "p-", whichever panel is asked.
// Tests that need a missing row use ids such as 'x-1'.
const RowExists anyRow = [](const PanelKey&, std::string_view id) { return id.starts_with("p-"); };
// The time as text and the calendar date name the same day, and the last field is the name
// expected in recordedBy.
const Stamp stamp{"2026-12-15T09:30:00.000Z", std::chrono::year{2026} / 12 / 15, "coordinator"};

// How a child process differs from the test: without the superuser's rights
// (whom permission bits do not bind), and with a folder mounted read-only.
struct ChildSetup {
  // Takes effect only when the tests run as root; any other user is unprivileged already and stays
  // as it is.
  bool unprivileged = false;
  std::optional<fs::path> readOnlyFolder;
};

// Starts the answer when the mount cannot be set up, so a caller can tell that the machine does
// not allow it from an answer given by the store.
constexpr std::string_view noReadOnlyMount = "no read-only mount here: ";

// Runs `body` in a child process and returns its answer. A child still
// running after ten seconds is ended, and the answer says so.
std::string inChild(const std::function<std::string()>& body, const ChildSetup& setup = {}) {
  // The child's answer travels through this pipe. The parent reads it to the end first and only
  // then collects the child's exit status.
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    close(report[0]);
    // The signal's default action ends the child, which also bounds a call that blocks inside the
    // kernel. The parent then returns "the child was ended by signal 14" on Linux, and a
    // comparison with the expected answer fails instead of the whole run hanging.
    alarm(10);
    std::string said;
    if (setup.readOnlyFolder) {
      const char* folder = setup.readOnlyFolder->c_str();
      // The order matters. The child first gets a mount namespace of its own, then marks its
      // mounts private so that nothing done here spreads back to the machine. The folder is bound
      // onto itself to become a mount point, and only a second call, a remount, can make that bind
      // mount read-only. The first step that fails stops the chain, and errno tells why.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(folder, folder, nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        said = std::string(noReadOnlyMount) + std::strerror(errno);
      }
    }
    // This comes after the mounts, which need the superuser's rights. The group changes before the
    // user, because once the user id is dropped the process may no longer change its group. `said`
    // is still empty only if the mounts worked or none were asked for.
    if (said.empty() && setup.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      said = "cannot drop the superuser's rights";
    // The body runs only when the setup went through; otherwise the setup's message is the answer.
    if (said.empty()) said = body();
    (void)!write(report[1], said.data(), said.size());
    // Leaves at once, without running exit handlers or flushing buffers copied from the parent, so
    // the child neither carries on with the test program nor prints its output a second time.
    _exit(0);
  }
  // The parent has to give up its own copy of the write end. While any copy is open, read waits
  // for more instead of returning 0, and the loop below would never finish.
  close(report[1]);
  std::string said;
  char buffer[256];
  // Reading to the end before waiting for the child keeps a long answer from blocking: a child
  // that fills the pipe would wait for a reader while the parent waited for its exit.
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal may have written nothing or only part of its answer, so the signal
  // is reported in place of what was read.
  if (WIFSIGNALED(status)) return "the child was ended by signal " + std::to_string(WTERMSIG(status));
  return said;
}

class OutreachStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/outreach-test-XXXXXX";
    folder = mkdtemp(pattern);
    // Only the name is set here. The file does not exist until a test opens it for writing or
    // builds it with sql().
    path = folder / "outreach.sqlite";
  }
  void TearDown() override {
    std::error_code ignored;
    // Some tests take the write permission off the folder, and without it the entries inside
    // cannot be removed. Errors go to `ignored`, so a failed clean-up does not throw out of the
    // tear-down.
    fs::permissions(folder, fs::perms::owner_all, ignored);
    fs::remove_all(folder, ignored);
  }
  // Reads the raw bytes for comparison before and after. A file that cannot be opened gives an
  // empty string.
  static std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs SQL on the file through a connection of its own.
  void sql(const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Expects rather than asserts, so that the connection is closed even if a statement fails.
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  fs::path folder;
  fs::path path;
};

TEST_F(OutreachStoreTest, AppendsEventsAndReadsEachRowsLatest) {
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  // The panels of seeds 7 and 8 both have a row 'p-0001-BREAST', so a read that went by row id
  // alone would mix the two.
  const NewOutreachEvent steps[] = {
      {seedPanel(7), "p-0001-BREAST", "contacted", {}, "left a voicemail"},
      {seedPanel(7), "p-0002-LUNG", "letter_sent", {}, ""},
      {seedPanel(7), "p-0001-BREAST", "scheduled", "2027-01-15", "mammogram booked"},
      {seedPanel(8), "p-0001-BREAST", "declined", {}, ""},
  };
  // Ids have to grow from one record to the next, starting above 0; the exact numbers are left
  // open.
  std::int64_t last = 0;
  for (const auto& step : steps) {
    const auto recorded = store.record(step, stamp, anyRow);
    ASSERT_TRUE(recorded.event) << recorded.error;
    EXPECT_GT(recorded.event->id, last);
    last = recorded.event->id;
  }

  const auto history = store.eventsForRow(seedPanel(7), "p-0001-BREAST").events;
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].kind, "scheduled");  // newest first
  EXPECT_EQ(history[0].date, "2027-01-15");
  EXPECT_EQ(history[0].note, "mammogram booked");
  EXPECT_EQ(history[0].recordedAt, "2026-12-15T09:30:00.000Z");
  EXPECT_EQ(history[0].recordedBy, "coordinator");
  EXPECT_EQ(history[0].voided, std::nullopt);
  EXPECT_EQ(history[1].kind, "contacted");
  EXPECT_EQ(history[1].date, std::nullopt);

  // One event for each row, ordered by row id. For 'p-0001-BREAST' the scheduled step replaces the
  // earlier contacted one, and the declined step of seed 8 must not appear.
  const auto latest = store.latestForPanel(seedPanel(7)).events;
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].rowId, "p-0001-BREAST");
  EXPECT_EQ(latest[0].kind, "scheduled");
  EXPECT_EQ(latest[1].kind, "letter_sent");
  EXPECT_EQ(store.events().events.size(), 4u);
  EXPECT_EQ(store.events(seedPanel(8)).events.size(), 1u);

  // Kept across a reopen, and readable without write access.
  store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  EXPECT_EQ(store.eventsForRow(seedPanel(7), "p-0001-BREAST").events.size(), 2u);
}

TEST_F(OutreachStoreTest, ARefusedEventWritesNothing) {
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  // The id does not start with "p-", so anyRow turns it down and the message names both the panel
  // and the row.
  const auto refused = store.record({seedPanel(7), "x-1", "note", {}, ""}, stamp, anyRow);
  EXPECT_FALSE(refused.event);
  EXPECT_EQ(refused.error, "the panel of seed 7 has no row 'x-1'");
  EXPECT_TRUE(store.events().events.empty());
}

// Many rows at once: every event checked first, then all appended in one
// transaction; a refused event or a failed insert leaves the log as it was.
TEST_F(OutreachStoreTest, RecordsManyEventsAllOrNone) {
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  // An event already in the log before the batch. It is stored[0] below, which is why the batch is
  // compared from stored[i + 1].
  ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "contacted", {}, ""}, stamp, anyRow).event);
  // The rows are deliberately out of alphabetical order: answers and stored events must follow the
  // order of the request.
  const std::vector<NewOutreachEvent> mailing = {
      {seedPanel(7), "p-0002-LUNG", "letter_sent", {}, "spring mailing"},
      {seedPanel(7), "p-0001-BREAST", "letter_sent", {}, "spring mailing"},
      {seedPanel(7), "p-0003-COLON", "letter_sent", {}, "spring mailing"},
  };
  const auto recorded = store.recordMany(mailing, stamp, anyRow);
  ASSERT_TRUE(recorded.error.empty()) << recorded.error;
  ASSERT_EQ(recorded.events.size(), 3u);
  const auto stored = store.events().events;
  ASSERT_EQ(stored.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recorded.events[i].id, stored[i + 1].id);
    EXPECT_EQ(stored[i + 1].rowId, mailing[i].rowId);
    EXPECT_EQ(stored[i + 1].kind, "letter_sent");
    EXPECT_EQ(stored[i + 1].note, "spring mailing");
    EXPECT_EQ(stored[i + 1].recordedBy, "coordinator");
  }

  // An insert that fails part-way: a trigger another program added refuses
  // the third row, after the first two were written inside the transaction.
  sql("CREATE TRIGGER refuse_one BEFORE INSERT ON outreach_event WHEN NEW.row_id = 'p-0005-LUNG' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  struct Case {
    const char* what;
    std::vector<NewOutreachEvent> events;
    std::string error;
  };
  // The first, second and fourth cases start with acceptable rows, so recording event by event
  // would leave some behind. The overlong id has 307 characters and is not repeated in the
  // message, which gives its position instead, "row 2 of 2". In the last case the third insert
  // hits the trigger added above, after two rows have gone in, and the fourth is never reached.
  const Case refused[] = {
      {"a row the panel lacks",
       {{seedPanel(7), "p-0004-SKIN", "letter_sent", {}, ""}, {seedPanel(7), "x-9", "letter_sent", {}, ""}},
       "the panel of seed 7 has no row 'x-9'"},
      {"a row id longer than any",
       {{seedPanel(7), "p-0004-SKIN", "letter_sent", {}, ""},
        {seedPanel(7), std::string(300, 'p') + "-BREAST", "letter_sent", {}, ""}},
       "the panel of seed 7 has no such row (row 2 of 2)"},
      {"a date the kind does not take",
       {{seedPanel(7), "p-0004-SKIN", "letter_sent", "2026-12-15", ""}},
       "Only scheduled, deferred and completed-elsewhere steps take a date."},
      {"an insert the file refuses",
       {{seedPanel(7), "p-0004-SKIN", "letter_sent", {}, ""},
        {seedPanel(7), "p-0006-BREAST", "letter_sent", {}, ""},
        {seedPanel(7), "p-0005-LUNG", "letter_sent", {}, ""},
        {seedPanel(7), "p-0007-BREAST", "letter_sent", {}, ""}},
       "the events were not recorded: refused; nothing was recorded"},
  };
  for (const Case& c : refused) {
    const auto answer = store.recordMany(c.events, stamp, anyRow);
    EXPECT_TRUE(answer.events.empty()) << c.what;
    EXPECT_EQ(answer.error, c.error) << c.what;
  }
  // One event from the start and three from the mailing; none of the refused batches added to
  // them.
  EXPECT_EQ(store.events().events.size(), 4u);
  // An empty batch has nothing to refuse and counts as a success.
  EXPECT_TRUE(store.recordMany({}, stamp, anyRow).error.empty());
  // The connection is usable after a rollback.
  EXPECT_TRUE(store.record({seedPanel(7), "p-0004-SKIN", "note", {}, ""}, stamp, anyRow).event);
}

// A note is kept in a row's history without changing its step: the row's
// current step is its latest standing event that is not a note.
TEST_F(OutreachStoreTest, ReadsEachRowsLatestEventAndCurrentStep) {
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  // The numbers beside the rows are their ids. They hold because the log starts empty and the
  // events are recorded in this order, and the voids and expectations below use them.
  const NewOutreachEvent steps[] = {
      {seedPanel(7), "p-0001-BREAST", "scheduled", "2027-01-15", ""},         // 1
      {seedPanel(7), "p-0001-BREAST", "note", {}, "asked for a later time"},  // 2
      {seedPanel(7), "p-0002-LUNG", "note", {}, "only notes"},                // 3
      {seedPanel(7), "p-0003-COLON", "contacted", {}, ""},                    // 4
      {seedPanel(7), "p-0003-COLON", "declined", {}, ""},                     // 5, voided below
      {seedPanel(7), "p-0004-SKIN", "letter_sent", {}, ""},                   // 6
      {seedPanel(7), "p-0004-SKIN", "note", {}, "voided"},                    // 7, voided below
      {seedPanel(8), "p-0001-BREAST", "declined", {}, ""},                    // 8, another seed
  };
  for (const auto& step : steps) ASSERT_TRUE(store.record(step, stamp, anyRow).event);
  ASSERT_TRUE(store.voidEvent(seedPanel(7), "p-0003-COLON", 5, "wrong patient", stamp).event);
  ASSERT_TRUE(store.voidEvent(seedPanel(7), "p-0004-SKIN", 7, "wrong patient", stamp).event);

  const auto panel = store.stepsForPanel(seedPanel(7));
  ASSERT_TRUE(panel.error.empty()) << panel.error;
  // Reduces events to pairs of row id and event id, so a failure shows which event was picked for
  // which row.
  const auto ids = [](const std::vector<OutreachEvent>& events) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& e : events) out.emplace_back(e.rowId, e.id);
    return out;
  };
  using Ids = std::vector<std::pair<std::string, std::int64_t>>;
  // The latest event may be a note but not a voided one. Row 1 gives its note, 2; row 2 its only
  // note, 3; row 3 falls back from the voided 5 to 4, and row 4 from the voided note 7 to 6.
  EXPECT_EQ(ids(panel.latest),
            (Ids{{"p-0001-BREAST", 2}, {"p-0002-LUNG", 3}, {"p-0003-COLON", 4}, {"p-0004-SKIN", 6}}));
  // Leaving the notes out moves row 1 back from 2 to its scheduled step, 1. Row 2 has only a note
  // and therefore no current step, so it is missing here rather than listed empty.
  EXPECT_EQ(ids(panel.current), (Ids{{"p-0001-BREAST", 1}, {"p-0003-COLON", 4}, {"p-0004-SKIN", 6}}));
  EXPECT_EQ(panel.current[0].date, "2027-01-15");
  // The latest events are those latestForPanel reads.
  EXPECT_EQ(ids(store.latestForPanel(seedPanel(7)).events), ids(panel.latest));
  // A panel with no events gives empty lists.
  EXPECT_TRUE(store.stepsForPanel(seedPanel(9)).latest.empty());
}

TEST_F(OutreachStoreTest, EntriesCannotBeChangedOrDeletedEvenFromOutside) {
  {
    auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
    ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "note", {}, "kept"}, stamp, anyRow).event);
    ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "note", {}, "voided"}, stamp, anyRow).event);
    // The first void in the file, so it gets id 1. The attempts below rely on this: one reuses
    // void id 1, another takes the free id 9 and collides only on event 2.
    ASSERT_TRUE(store.voidEvent(seedPanel(7), "p-0001-BREAST", 2, "wrong row", stamp).event);
  }
  // Another program with the sqlite3 library: every way of changing, deleting
  // or replacing a recorded event or void is refused.
  const char* attempts[] = {
      "UPDATE outreach_event SET note = 'changed'",
      "UPDATE OR REPLACE outreach_event SET id = 5",
      "DELETE FROM outreach_event",
      "INSERT OR REPLACE INTO outreach_event (id, panel, row_id, kind, note, recorded_at) "
      "VALUES (1, 'seed:7', 'p-0001-BREAST', 'declined', 'replaced', 't')",
      "REPLACE INTO outreach_event (id, panel, row_id, kind, note, recorded_at) "
      "VALUES (1, 'seed:7', 'p-0001-BREAST', 'declined', 'replaced', 't')",
      "INSERT INTO outreach_event (id, panel, row_id, kind, note, recorded_at) "
      "VALUES (1, 'seed:7', 'p-0001-BREAST', 'declined', 'upserted', 't') "
      "ON CONFLICT (id) DO UPDATE SET note = 'upserted'",
      "INSERT INTO outreach_event (panel, row_id, kind, note, recorded_at) "
      "VALUES ('seed 7', 'p-0001-BREAST', 'declined', 'no panel key', 't')",
      "INSERT INTO outreach_event (panel, row_id, kind, note, recorded_at) "
      "VALUES ('seed:7x', 'p-0001-BREAST', 'declined', 'no panel key', 't')",
      "INSERT INTO outreach_event (panel, row_id, kind, note, recorded_at) "
      "VALUES ('seed:7', 'p-0001-BREAST', 'emailed', 'no such kind', 't')",
      "UPDATE outreach_void SET reason = 'changed'",
      "DELETE FROM outreach_void",
      "INSERT OR REPLACE INTO outreach_void (id, event_id, reason, voided_at, voided_by) "
      "VALUES (1, 2, 'replaced', 't', 'x')",
      "INSERT OR REPLACE INTO outreach_void (id, event_id, reason, voided_at, voided_by) "
      "VALUES (9, 2, 'replaced', 't', 'x')",
      "REPLACE INTO outreach_void (event_id, reason, voided_at, voided_by) VALUES (2, 'replaced', 't', 'x')",
      "INSERT INTO outreach_void (event_id, reason, voided_at, voided_by) VALUES (77, 'no such event', 't', 'x')",
  };
  // By default SQLite runs no delete triggers for rows that a REPLACE removes, so the forms with
  // REPLACE have to be stopped by triggers on insert and update. The inserts without an id collide
  // with no event and must fail on their values: 'seed 7' and 'seed:7x' are not panel keys, and
  // 'emailed' is not a kind.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  for (const char* attempt : attempts)
    EXPECT_NE(sqlite3_exec(db, attempt, nullptr, nullptr, nullptr), SQLITE_OK) << attempt;
  sqlite3_close(db);
  auto store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  const auto events = store.events().events;
  // Two events also means that none of the attempted inserts got in, and the checks below show the
  // old text unchanged.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, 1);
  EXPECT_EQ(events[0].kind, "note");
  EXPECT_EQ(events[0].note, "kept");
  EXPECT_EQ(events[0].voided, std::nullopt);
  ASSERT_TRUE(events[1].voided);
  EXPECT_EQ(events[1].voided->reason, "wrong row");
}

// A correction is a void appended to the log: the event stays in the row's
// history with who voided it, when and why, and no longer counts as the row's
// latest step.
TEST_F(OutreachStoreTest, VoidsAnEventByAppendingItsVoid) {
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "contacted", {}, ""}, stamp, anyRow).event);
  ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "declined", {}, ""}, stamp, anyRow).event);
  ASSERT_TRUE(store.record({seedPanel(7), "p-0002-LUNG", "letter_sent", {}, ""}, stamp, anyRow).event);
  // Another time and another person than in `stamp`, so a void that took over the event's own
  // details, or overwrote them, would be noticed.
  const Stamp later{"2026-12-16T08:00:00.000Z", std::chrono::year{2026} / 12 / 16, "supervisor"};
  // The answer is the event itself, now with its void attached. The reason holds a line break and
  // a tab, which are allowed and must come back unchanged.
  const auto voided =
      store.voidEvent(seedPanel(7), "p-0001-BREAST", 2, "recorded on the wrong patient\n\tby me", later);
  ASSERT_TRUE(voided.event) << voided.error;
  EXPECT_EQ(voided.event->id, 2);
  EXPECT_EQ(voided.event->kind, "declined");
  ASSERT_TRUE(voided.event->voided);
  EXPECT_EQ(voided.event->voided->at, "2026-12-16T08:00:00.000Z");
  EXPECT_EQ(voided.event->voided->by, "supervisor");
  EXPECT_EQ(voided.event->voided->reason, "recorded on the wrong patient\n\tby me");

  const auto history = store.eventsForRow(seedPanel(7), "p-0001-BREAST").events;
  ASSERT_EQ(history.size(), 2u);
  // Event 2 is the newest, so it comes first in the history. It carries the same void that
  // voidEvent returned, while recordedBy still names the person who recorded it.
  EXPECT_EQ(history[0].voided, voided.event->voided);
  EXPECT_EQ(history[0].recordedBy, "coordinator");
  EXPECT_EQ(history[1].voided, std::nullopt);
  const auto latest = store.latestForPanel(seedPanel(7)).events;
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].kind, "contacted");  // the voided step no longer counts
  EXPECT_EQ(latest[1].kind, "letter_sent");
  ASSERT_TRUE(store.voidEvent(seedPanel(7), "p-0002-LUNG", 3, "sent to an old address", later).event);
  EXPECT_EQ(store.latestForPanel(seedPanel(7)).events.size(), 1u);  // a row whose only step is voided has none

  struct Refused {
    std::string_view rowId;
    std::int64_t eventId;
    std::string reason;
    std::string error;
  };
  // Entry 3 belongs to the other row and is voided by now, yet asked for under 'p-0001-BREAST' it
  // is reported as missing: whether the row has the entry is settled first. A reason of blanks
  // alone counts as none, and 1,001 characters is one over the limit. A carriage return is refused
  // although tab and line break are allowed, and the lone byte e9 is not valid UTF-8.
  const Refused refused[] = {
      {"p-0001-BREAST", 2, "again", "Entry 2 is already voided."},
      {"p-0001-BREAST", 99, "no such", "This row has no entry 99."},
      {"p-0001-BREAST", 3, "another row's", "This row has no entry 3."},
      {"p-0002-LUNG", 1, "another row's", "This row has no entry 1."},
      {"p-0001-BREAST", 1, "", "Give the reason for voiding the entry."},
      {"p-0001-BREAST", 1, " \n\t ", "Give the reason for voiding the entry."},
      {"p-0001-BREAST", 1, std::string(1001, 'r'), "The reason must be at most 1,000 characters."},
      {"p-0001-BREAST", 1, "wrong\r\nrow",
       "The reason must not contain control characters other than tab and line break."},
      {"p-0001-BREAST", 1, "caf\xe9", "the reason must be valid UTF-8 text"},
  };
  for (const Refused& r : refused) {
    const auto answer = store.voidEvent(seedPanel(7), r.rowId, r.eventId, r.reason, later);
    EXPECT_FALSE(answer.event) << r.error;
    EXPECT_EQ(answer.error, r.error);
  }
  // Entry 1 was named in several refused attempts and must still stand. It is second because the
  // history is newest first.
  EXPECT_EQ(store.eventsForRow(seedPanel(7), "p-0001-BREAST").events[1].voided, std::nullopt);

  // Read again through a new store, so the voids are shown to be in the file and not just in
  // memory.
  store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  const auto kept = store.events().events;
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_FALSE(kept[0].voided);
  EXPECT_TRUE(kept[1].voided);
  EXPECT_TRUE(kept[2].voided);
}

// A log of the first schema version, as the previous release wrote it, is
// brought up to date on open: its events kept (recorded by nobody named), and
// from then on neither replaceable nor voidable twice.
TEST_F(OutreachStoreTest, BringsALogOfTheFirstVersionUpToDate) {
  sql(R"SQL(
PRAGMA journal_mode = WAL;
CREATE TABLE outreach_event (
  id INTEGER PRIMARY KEY,
  seed INTEGER NOT NULL CHECK (seed BETWEEN 0 AND 1000000000),
  row_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  event_date TEXT,
  note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 1000),
  recorded_at TEXT NOT NULL
);
CREATE INDEX outreach_event_by_row ON outreach_event (seed, row_id, id);
CREATE TRIGGER outreach_event_kept_as_recorded BEFORE UPDATE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never changed'); END;
CREATE TRIGGER outreach_event_never_deleted BEFORE DELETE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never deleted'); END;
INSERT INTO outreach_event (seed, row_id, kind, event_date, note, recorded_at)
VALUES (7, 'p-0001-BREAST', 'scheduled', '2026-11-02', 'from the first version', '2026-10-01T10:00:00.000Z');
PRAGMA user_version = 1;
)SQL");
  // Has to come before the opening for writing, which would bring the file up to date. A reader
  // may not change the file, so it reports the old version instead of migrating.
  const auto reader = OutreachStore::open(path, OutreachStore::Access::readOnly);
  EXPECT_EQ(reader.unavailableReason(), "the outreach log was written by an older version and is read-only here");

  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  const auto events = store.events().events;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].note, "from the first version");
  EXPECT_EQ(events[0].date, "2026-11-02");
  EXPECT_EQ(events[0].recordedBy, "");
  // The first version had no table of voids, so this works only if the migration created it. The
  // voided event was the only one, which leaves the panel without a latest step.
  ASSERT_TRUE(store.voidEvent(seedPanel(7), "p-0001-BREAST", 1, "never booked", stamp).event);
  EXPECT_TRUE(store.latestForPanel(seedPanel(7)).events.empty());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The old file had triggers against updating and deleting but none against replacing, so this
  // refusal is something the migration added.
  EXPECT_NE(sqlite3_exec(db,
                         "INSERT OR REPLACE INTO outreach_event (id, panel, row_id, kind, note, recorded_at) "
                         "VALUES (1, 'seed:7', 'p-0001-BREAST', 'note', 'replaced', 't')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), outreachSchemaVersion);
  sqlite3_finalize(version);
  sqlite3_close(db);
  EXPECT_EQ(store.events().events[0].note, "from the first version");
}

// A page of the events that goes bad while the log is open: reading stops
// half-way, and the readers say so instead of handing out the events before it.
TEST_F(OutreachStoreTest, ALogThatCannotBeReadToTheEndGivesNoEvents) {
  {
    // 200 notes of 500 characters are at least 100,000 bytes, which fills more than 24 pages of
    // 4096 bytes, so the page overwritten below lies well inside the table. Closing this store
    // puts the events into the main file, where the test can reach them.
    auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
    for (int i = 0; i < 200; ++i)
      ASSERT_TRUE(
          store.record({seedPanel(7), "p-0001-BREAST", "note", {}, std::string(500, 'n')}, stamp, anyRow).event);
  }
  auto store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  // The log is whole when it is opened and read once, so opening cannot be what finds the damage
  // later on.
  ASSERT_EQ(store.events().events.size(), 200u);
  {
    // The 13th page holds events from the middle of the table.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // Skips twelve pages of 4096 bytes and so starts at byte 49152, the beginning of the 13th.
    file.seekp(4096 * 12);
    const std::string garbage(4096, '\x5a');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  // Another writer appends, so the reader's cached pages are read again.
  sql("INSERT INTO outreach_event (panel, row_id, kind, note, recorded_at) "
      "VALUES ('seed:7', 'p-0001-BREAST', 'note', 'after', 't')");
  const std::string cannotBeRead = "the outreach log cannot be read: the outreach log file is damaged";
  // The three readers take different ways to the events, by the whole log, by panel and by row,
  // and each has to report the same error. The events before the bad page are not handed out,
  // since a caller could take them for the complete log.
  for (const auto& read :
       {store.events(), store.events(seedPanel(7)), store.eventsForRow(seedPanel(7), "p-0001-BREAST")}) {
    EXPECT_EQ(read.error, cannotBeRead);
    EXPECT_TRUE(read.events.empty());
  }
}

TEST_F(OutreachStoreTest, KeepsItsSchemaVersionAndRefusesANewerOne) {
  { auto store = OutreachStore::open(path, OutreachStore::Access::readWrite); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // A log made from nothing carries the current version from its first opening.
  EXPECT_EQ(sqlite3_column_int(statement, 0), outreachSchemaVersion);
  sqlite3_finalize(statement);
  sqlite3_close(db);

  // One more than the highest version this code reads, 3. The bytes are taken after this change,
  // so they show that the refused opening wrote nothing, though it asked for write access.
  sql("PRAGMA user_version = 4");
  const std::string before = contents(path);
  const auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  EXPECT_FALSE(store.available());
  EXPECT_EQ(store.unavailableReason(),
            "the outreach log was written by a newer version of Tavrin Health (schema 4; this version reads up to 3)");
  EXPECT_EQ(contents(path), before);
}

TEST_F(OutreachStoreTest, FilesThatCannotServeAsTheLogStayUntouched) {
  struct Case {
    const char* what;
    // Exactly one way of making the file applies to each case: these bytes if there are any, else
    // the SQL, else a real log that is damaged afterwards.
    std::string bytes;  // the file's contents, or empty: made by `sql`, or a damaged log
    std::string sql;
    const char* reason;
  };
  // The cases keep only a pointer into this string, so it must live as long as they do.
  const std::string foreign = "the file is another program's database, not an outreach log";
  // Left without its closing bracket so that a case can add a column before closing the table.
  const std::string eventTable =
      "CREATE TABLE outreach_event (id INTEGER PRIMARY KEY, seed INTEGER NOT NULL, row_id TEXT NOT NULL, "
      "kind TEXT NOT NULL, event_date TEXT, note TEXT NOT NULL DEFAULT '', recorded_at TEXT NOT NULL";
  const Case cases[] = {
      {"text file", "patient list\nnot a database\n", "", "the outreach log file is not a database"},
      {"damaged database", "", "", "the outreach log file is damaged"},
      {"another program's database", "", "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x');",
       foreign.c_str()},
      {"another program's database at version 1", "",
       "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x'); PRAGMA user_version = 1;",
       foreign.c_str()},
      {"a table of the log's name with other columns", "",
       "CREATE TABLE outreach_event (id INTEGER PRIMARY KEY, title TEXT); PRAGMA user_version = 1;", foreign.c_str()},
      {"the log's first table without its last column", "",
       "CREATE TABLE outreach_event (id INTEGER PRIMARY KEY, seed INTEGER NOT NULL, row_id TEXT NOT NULL, "
       "kind TEXT NOT NULL, event_date TEXT, note TEXT NOT NULL DEFAULT ''); PRAGMA user_version = 1;",
       foreign.c_str()},
      {"version 2 without the table of voids", "",
       eventTable + ", recorded_by TEXT NOT NULL DEFAULT ''); PRAGMA user_version = 2;", foreign.c_str()},
  };
  for (const Case& c : cases) {
    // A write-ahead log left from the previous case would be taken as belonging to the next file
    // of the same name, so all three files go before a new one is made.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
    if (!c.bytes.empty()) {
      // The stream is a temporary and is closed at the end of this statement, so the bytes are in
      // the file before it is read back.
      std::ofstream(path, std::ios::binary) << c.bytes;
    } else if (!c.sql.empty()) {
      sql(c.sql);
    } else {
      // A log whose pages after the header are overwritten.
      {
        auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
        for (int i = 0; i < 200; ++i)
          store.record({seedPanel(7), "p-0001-BREAST", "note", {}, std::string(500, 'n')}, stamp, anyRow);
      }
      // Moves whatever the write-ahead log still holds into the main file and empties it.
      // Otherwise intact copies of the pages could be read from there and hide the damage.
      sql("PRAGMA wal_checkpoint(TRUNCATE)");
      std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
      // Starts at byte 4196, which is 100 bytes into the second page, and runs for 8192 bytes to
      // the same place in the fourth. The first page stays whole, so the file still looks like a
      // database and is reported as damaged, not as something else.
      file.seekp(4096 + 100);
      const std::string garbage(8192, '\x5a');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const std::string before = contents(path);
    // Write access comes first, being the one that could change the file; the reader then has to
    // give the same reason.
    for (const auto access : {OutreachStore::Access::readWrite, OutreachStore::Access::readOnly}) {
      const auto store = OutreachStore::open(path, access);
      EXPECT_FALSE(store.available()) << c.what;
      EXPECT_EQ(store.unavailableReason(), c.reason) << c.what;
    }
    // Compared inside EXPECT_TRUE so that a failure does not print whole binary files.
    EXPECT_TRUE(contents(path) == before) << c.what << ": the file was changed";
    // In the cases made with SQL, the refused openings must not leave SQLite's companion files
    // beside someone else's database either.
    if (c.bytes.empty() && !c.sql.empty()) {
      EXPECT_FALSE(fs::exists(path.string() + "-wal")) << c.what;
      EXPECT_FALSE(fs::exists(path.string() + "-shm")) << c.what;
    }
  }
}

// Paths that are not regular files are refused before anything opens them: a
// FIFO would block the opening for ever, a device would swallow the writes.
TEST_F(OutreachStoreTest, RefusesWhatIsNotARegularFileWithoutOpeningIt) {
  { auto store = OutreachStore::open(path, OutreachStore::Access::readWrite); }
  const fs::path fifo = folder / "fifo.sqlite";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The link leads to a working log, so the refusal can only be about the link itself and not
  // about what it points to.
  const fs::path link = folder / "link.sqlite";
  fs::create_symlink(path, link);
  const fs::path directory = folder / "directory.sqlite";
  fs::create_directory(directory);
  for (const fs::path& refused : {fifo, link, directory, fs::path("/dev/null")}) {
    // Opened in a child because a wrong order of checks would block on the FIFO. The child's time
    // limit then turns that into a wrong answer.
    const std::string said = inChild([&] {
      std::string reasons;
      for (const auto access : {OutreachStore::Access::readWrite, OutreachStore::Access::readOnly})
        reasons += OutreachStore::open(refused, access).unavailableReason() + "|";
      return reasons;
    });
    EXPECT_EQ(said, "the outreach log path is not a regular file|the outreach log path is not a regular file|")
        << refused;
  }
  // The path must still hold the FIFO, neither removed nor replaced by a new database.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Links above the log (a home folder that is a link) are followed; only a
// log that is itself a link is refused, as above.
TEST_F(OutreachStoreTest, LinksInTheFoldersAboveTheLogAreFollowed) {
  fs::create_directories(folder / "real" / "data");
  fs::create_directory_symlink(folder / "real", folder / "home");
  // Here `home` is a link to `real`, while the last part of the path is an ordinary name.
  const fs::path linked = folder / "home" / "data" / "outreach.sqlite";
  {
    auto store = OutreachStore::open(linked, OutreachStore::Access::readWrite);
    ASSERT_TRUE(store.available()) << store.unavailableReason();
    ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "note", {}, "kept"}, stamp, anyRow).event);
  }
  auto reader = OutreachStore::open(linked, OutreachStore::Access::readOnly);
  ASSERT_TRUE(reader.available()) << reader.unavailableReason();
  EXPECT_EQ(reader.events().events.size(), 1u);
  // symlink_status does not follow a link in the last place, so this shows that the log was
  // created as a real file inside the linked folder.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "real" / "data" / "outreach.sqlite")));
}

TEST_F(OutreachStoreTest, AReadOnlyFileIsReportedAndLeftAlone) {
  {
    auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
    ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "note", {}, "kept"}, stamp, anyRow).event);
  }
  sql("PRAGMA journal_mode = DELETE");  // no write-ahead log left beside it
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // mkdtemp makes a folder that only its owner may enter. The child runs as another user when the
  // tests run as root, so it needs the right to pass through to the file.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const std::string before = contents(path);
  // Permission bits do not stop root, so the opening runs as an unprivileged
  // user when the tests run as root.
  const std::string said = inChild(
      [&] {
        // Both openings happen in the same child. The answer joins the writer's reason and the
        // number of events the reader sees: the writer is refused, and the reader still gets the
        // one event.
        const auto writer = OutreachStore::open(path, OutreachStore::Access::readWrite);
        const auto reader = OutreachStore::open(path, OutreachStore::Access::readOnly);
        return writer.unavailableReason() + "|" + std::to_string(reader.events().events.size());
      },
      {.unprivileged = true});
  EXPECT_EQ(said, "the outreach log file cannot be written (read-only)|1");
  EXPECT_EQ(contents(path), before);
}

// A log this user may only read is read: one of another user, one on a
// read-only mount, each closed cleanly (no write-ahead log beside it) and
// while the desktop program holds it open with an event in its write-ahead log.
TEST_F(OutreachStoreTest, ReadsALogItMayOnlyRead) {
  {
    auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
    ASSERT_TRUE(store.record({seedPanel(7), "p-0001-BREAST", "note", {}, "first"}, stamp, anyRow).event);
  }
  // Closing the last connection has folded the write-ahead log into the file, so the first half of
  // the test starts from a single file.
  ASSERT_FALSE(fs::exists(path.string() + "-wal"));
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // The answer has three parts: why the reader is unavailable, the notes it read and why the
  // writer is unavailable. An empty first part, as in "|first,|", means that the reader opened the
  // log.
  const auto readAs = [&](const ChildSetup& setup) {
    return inChild(
        [&] {
          const auto reader = OutreachStore::open(path, OutreachStore::Access::readOnly);
          const auto writer = OutreachStore::open(path, OutreachStore::Access::readWrite);
          std::string notes;
          for (const OutreachEvent& e : reader.events().events) notes += e.note + ",";
          return reader.unavailableReason() + "|" + notes + "|" + writer.unavailableReason();
        },
        setup);
  };
  const std::string readOnly = "the outreach log file cannot be written (read-only)";
  // Without the superuser there is no other user to become: the permission
  // bits of the file and its folder then make it one this user may only read.
  const auto onlyReadable = [&](bool only) {
    // As root nothing is changed here, since the child becomes another user instead and the file
    // already belongs to someone else.
    if (geteuid() == 0) return;
    using fs::perms;
    fs::permissions(path, only ? perms::owner_read : perms::owner_read | perms::owner_write);
    fs::permissions(folder, only ? perms::owner_read | perms::owner_exec : perms::owner_all);
  };
  // Gives the permissions back on every way out of the test, including a failed assertion or the
  // skip at the end, so the folder can be removed afterwards.
  struct Restore {
    std::function<void()> restore;
    ~Restore() { restore(); }
  } restore{[&] { onlyReadable(false); }};
  onlyReadable(true);
  const std::string before = contents(path);
  EXPECT_EQ(readAs({.unprivileged = true}), "|first,|" + readOnly);
  // A mount can be refused even to root, for instance in a container. The answer then starts with
  // noReadOnlyMount and is kept as the reason for skipping.
  const std::string onReadOnlyMount = readAs({.readOnlyFolder = folder});
  const bool mountable = !onReadOnlyMount.starts_with(noReadOnlyMount);
  if (mountable) {
    EXPECT_EQ(onReadOnlyMount, "|first,|" + readOnly);
  }
  EXPECT_EQ(contents(path), before);
  // Reading has to work without SQLite's companion files, because a reader without write access to
  // the folder could not create them.
  EXPECT_FALSE(fs::exists(path.string() + "-wal"));
  EXPECT_FALSE(fs::exists(path.string() + "-shm"));

  // The host below needs to write to the file and its folder, so the permissions are lifted before
  // it opens and taken away again afterwards.
  onlyReadable(false);
  // Stays open to the end of the test, so the second event remains in the write-ahead log. The
  // readers must get "second" from there, as the main file alone may not have it yet.
  auto host = OutreachStore::open(path, OutreachStore::Access::readWrite);
  ASSERT_TRUE(host.record({seedPanel(7), "p-0001-BREAST", "note", {}, "second"}, stamp, anyRow).event);
  ASSERT_TRUE(fs::exists(path.string() + "-wal"));
  onlyReadable(true);
  EXPECT_EQ(readAs({.unprivileged = true}), "|first,second,|" + readOnly);
  // Skips only now, after all checks that need no mount have run, so those still count on a
  // machine that allows none.
  if (!mountable) GTEST_SKIP() << onReadOnlyMount;
  EXPECT_EQ(readAs({.readOnlyFolder = folder}), "|first,second,|" + readOnly);
}

TEST_F(OutreachStoreTest, ALockedFileIsReportedAsLocked) {
  { auto store = OutreachStore::open(path, OutreachStore::Access::readWrite); }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  // With a write-ahead log, BEGIN EXCLUSIVE alone still lets others read. The exclusive locking
  // mode is what keeps every other connection out, so the store cannot even look at the version.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  EXPECT_FALSE(store.available());
  EXPECT_EQ(store.unavailableReason(), "the outreach log is locked by another program");
  // The lock is held until after the store's answer has been checked, and the transaction is ended
  // before the connection is closed.
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

}  // namespace
}  // namespace tavrin::outreach
