// Logs of schema versions 1 and 2, written here with those versions' own
// tables, brought up to the version keyed by panel: every event and void kept
// as it was, each under the panel it belongs to, and still append-only.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrin/outreach/outreach_store.h"

namespace tavrin::outreach {
namespace {

namespace fs = std::filesystem;

// The tables of the first version, as that release made them.
constexpr const char* version1 = R"SQL(
CREATE TABLE outreach_event (
  id INTEGER PRIMARY KEY,
  seed INTEGER NOT NULL CHECK (seed BETWEEN 0 AND 1000000000),
  row_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('contacted', 'letter_sent', 'scheduled', 'declined', 'deferred',
                                     'completed_elsewhere', 'note')),
  event_date TEXT CHECK (event_date IS NULL OR event_date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 1000),
  recorded_at TEXT NOT NULL
);
CREATE INDEX outreach_event_by_row ON outreach_event (seed, row_id, id);
CREATE TRIGGER outreach_event_kept_as_recorded BEFORE UPDATE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never changed'); END;
CREATE TRIGGER outreach_event_never_deleted BEFORE DELETE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never deleted'); END;
)SQL";

// What the second version added to the first.
constexpr const char* version2 = R"SQL(
ALTER TABLE outreach_event ADD COLUMN recorded_by TEXT NOT NULL DEFAULT '';
CREATE TRIGGER outreach_event_never_replaced BEFORE INSERT ON outreach_event
WHEN EXISTS (SELECT 1 FROM outreach_event WHERE id = NEW.id)
BEGIN SELECT RAISE(ABORT, 'outreach events are never replaced'); END;
CREATE TABLE outreach_void (
  id INTEGER PRIMARY KEY,
  event_id INTEGER NOT NULL UNIQUE REFERENCES outreach_event (id),
  reason TEXT NOT NULL CHECK (length(reason) BETWEEN 1 AND 1000),
  voided_at TEXT NOT NULL,
  voided_by TEXT NOT NULL
);
CREATE TRIGGER outreach_void_kept_as_recorded BEFORE UPDATE ON outreach_void
BEGIN SELECT RAISE(ABORT, 'voids are never changed'); END;
CREATE TRIGGER outreach_void_never_deleted BEFORE DELETE ON outreach_void
BEGIN SELECT RAISE(ABORT, 'voids are never deleted'); END;
CREATE TRIGGER outreach_void_once_per_event BEFORE INSERT ON outreach_void
WHEN EXISTS (SELECT 1 FROM outreach_void WHERE id = NEW.id OR event_id = NEW.event_id)
  OR NOT EXISTS (SELECT 1 FROM outreach_event WHERE id = NEW.event_id)
BEGIN SELECT RAISE(ABORT, 'an event is voided once, and only a recorded event'); END;
)SQL";

// No ids are given, so SQLite numbers the rows 1, 2 and 3 in the order written, and the expected
// events rely on that. The seeds 0 and 1000000000 are both ends of the range the table's CHECK
// allows. The second row has no date, and its note holds a real line break and a real tab, because
// a raw string keeps them as typed. The version is set last, in the same script.
constexpr const char* version1Events = R"SQL(
INSERT INTO outreach_event (seed, row_id, kind, event_date, note, recorded_at) VALUES
  (7, 'p-0001-BREAST', 'scheduled', '2026-11-02', 'booked by phone', '2026-10-01T10:00:00.000Z'),
  (0, 'p-0009-LUNG', 'note', NULL, 'line one
line two	tabbed', '2026-10-02T11:00:00.000Z'),
  (1000000000, 'p-0002-COLON', 'deferred', '2027-01-31', '', '2026-10-03T12:00:00.000Z');
PRAGMA user_version = 1;
)SQL";

// The events must be inserted before the void: its event_id 2 is the id SQLite gives the second
// row, and the trigger on outreach_void refuses an event that is not there yet. The note 'café'
// puts text outside ASCII through the migration.
constexpr const char* version2Events = R"SQL(
INSERT INTO outreach_event (seed, row_id, kind, event_date, note, recorded_at, recorded_by) VALUES
  (42, 'p-0001-BREAST', 'contacted', NULL, 'café', '2026-11-01T09:00:00.000Z', 'ana'),
  (0, 'jane-BREAST', 'declined', NULL, '', '2026-11-02T09:00:00.000Z', 'ben'),
  (42, 'p-0001-BREAST', 'completed_elsewhere', '2026-10-20', 'at the county clinic', '2026-11-03T09:00:00.000Z', 'ana');
INSERT INTO outreach_void (event_id, reason, voided_at, voided_by) VALUES
  (2, 'wrong patient', '2026-11-04T09:00:00.000Z', 'carol');
PRAGMA user_version = 2;
)SQL";

// An event as it should read after the migration.
struct KeptEvent {
  std::int64_t id;
  std::string panel;  // the stored key
  std::string rowId, kind;
  // Empty stands for an event_date of NULL, so a missing date is told apart from an empty text.
  std::optional<std::string> date;
  std::string note, recordedAt, recordedBy;
  std::optional<OutreachVoid> voided;
};

// The text in `what` also names the case's database file. Two cases with the same text would share
// a file, and the second one's CREATE TABLE would fail. `owner` is passed to open: it is empty
// where the stored seeds decide the panels, and set where the whole log belongs to one panel.
struct MigrationCase {
  const char* what;
  std::string tables;
  std::optional<PanelKey> owner;
  std::vector<KeptEvent> kept;
};

// The stored key expected for this panel is this id behind the prefix "imported:", so
// "imported:00112233aabbccdd".
const std::string clinic = "00112233aabbccdd";

class OutreachMigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a string literal. The result points into that array and is copied into `folder` before
    // the array goes out of scope.
    char pattern[] = "/tmp/outreach-migration-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder); }
  // Runs SQL on the file through a connection of its own; the SQLite code.
  static int sql(const fs::path& file, const std::string& statements) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return SQLITE_CANTOPEN;
    // sqlite3_exec runs the statements in turn and stops at the first that fails, so one code
    // answers for the whole script. The connection is closed before returning and holds no lock on
    // the file when the store opens it next.
    const int code = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return code;
  }
  fs::path folder;
};

TEST_F(OutreachMigrationTest, KeepsEveryEventAndVoidUnderItsPanel) {
  // Seeds turn into keys of the form "seed:7". The first version had no recorded_by column, so the
  // recorder of each of these events reads as empty text.
  const std::vector<KeptEvent> v1 = {
      {1, "seed:7", "p-0001-BREAST", "scheduled", "2026-11-02", "booked by phone", "2026-10-01T10:00:00.000Z", "", {}},
      {2, "seed:0", "p-0009-LUNG", "note", {}, "line one\nline two\ttabbed", "2026-10-02T11:00:00.000Z", "", {}},
      {3, "seed:1000000000", "p-0002-COLON", "deferred", "2027-01-31", "", "2026-10-03T12:00:00.000Z", "", {}},
  };
  // Only event 2 carries a void. OutreachVoid takes time, person and reason in that order, while
  // the table's columns put the reason first.
  const std::vector<KeptEvent> v2 = {
      {1, "seed:42", "p-0001-BREAST", "contacted", {}, "café", "2026-11-01T09:00:00.000Z", "ana", {}},
      {2,
       "seed:0",
       "jane-BREAST",
       "declined",
       {},
       "",
       "2026-11-02T09:00:00.000Z",
       "ben",
       OutreachVoid{"2026-11-04T09:00:00.000Z", "carol", "wrong patient"}},
      {3,
       "seed:42",
       "p-0001-BREAST",
       "completed_elsewhere",
       "2026-10-20",
       "at the county clinic",
       "2026-11-03T09:00:00.000Z",
       "ana",
       {}},
  };
  // An imported panel's own log stored its entries as seed 0; they become the panel's.
  std::vector<KeptEvent> ownV1 = v1, ownV2 = v2;
  // With an owner given, the owner's key takes the place of whatever seed was stored, so the rows
  // with seeds 7, 42 and 1000000000 are expected under the imported panel as well, not just those
  // with seed 0.
  for (auto* own : {&ownV1, &ownV2})
    for (KeptEvent& k : *own) k.panel = "imported:" + clinic;
  // A version 2 file is built by running the first version's script and then the second's, since
  // the second alters the table the first creates. Each set of rows is migrated twice, once
  // without an owner and once with one.
  const MigrationCase cases[] = {
      {"the synthetic panels' log of version 1", std::string(version1) + version1Events, std::nullopt, v1},
      {"the synthetic panels' log of version 2", std::string(version1) + version2 + version2Events, std::nullopt, v2},
      {"an imported panel's log of version 1", std::string(version1) + version1Events, importedPanel(clinic), ownV1},
      {"an imported panel's log of version 2", std::string(version1) + version2 + version2Events, importedPanel(clinic),
       ownV2},
  };
  for (const MigrationCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder / (std::string(c.what) + ".sqlite");
    ASSERT_EQ(sql(file, c.tables), SQLITE_OK);
    // Opening for writing is what migrates the file; no separate call is made. The log's owner has
    // to be named here, because neither old table says which imported panel its rows belong to.
    auto store = OutreachStore::open(file, OutreachStore::Access::readWrite, c.owner);
    ASSERT_TRUE(store.available()) << store.unavailableReason();
    const auto read = store.events();
    ASSERT_EQ(read.error, "");
    // The loop below indexes both lists by the same i, so a difference in length has to end the
    // test here.
    ASSERT_EQ(read.events.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      const OutreachEvent& e = read.events[i];
      const KeptEvent& k = c.kept[i];
      EXPECT_EQ(e.id, k.id);
      EXPECT_EQ(storedKey(e.panel), k.panel);
      EXPECT_EQ(e.rowId, k.rowId);
      EXPECT_EQ(e.kind, k.kind);
      EXPECT_EQ(e.date, k.date);
      EXPECT_EQ(e.note, k.note);
      EXPECT_EQ(e.recordedAt, k.recordedAt);
      EXPECT_EQ(e.recordedBy, k.recordedBy);
      EXPECT_EQ(e.voided, k.voided);
      // Each is found by its panel and row, and under no other panel.
      const auto row = store.eventsForRow(e.panel, e.rowId).events;
      // A row can have several events, so the event is looked for by id: in the version 2 log,
      // 'p-0001-BREAST' has events 1 and 3. No case stores seed 5, which makes it the panel that
      // must come back empty.
      EXPECT_TRUE(std::any_of(row.begin(), row.end(), [&](const OutreachEvent& r) { return r.id == e.id; }));
      EXPECT_TRUE(store.eventsForRow(seedPanel(5), e.rowId).events.empty());
    }
    // A new entry follows the old ones, and is voided once.
    const Stamp stamp{"2026-12-15T09:30:00.000Z", std::chrono::year{2026} / 12 / 15, "dan"};
    const PanelKey& panel = read.events[0].panel;
    // The row check passed here accepts everything, so the outcome depends on the migrated table
    // and not on which rows a panel has.
    const auto added = store.record({panel, "p-0001-BREAST", "note", {}, "after"}, stamp,
                                    [](const PanelKey&, std::string_view) { return true; });
    ASSERT_TRUE(added.event) << added.error;
    // Each case keeps three events with ids 1 to 3, so the next one must be 4. A migration that
    // renumbered rows or left extra ones behind would show up here.
    EXPECT_EQ(added.event->id, static_cast<std::int64_t>(c.kept.size()) + 1);
    // This void also gives the statements below something to hit. Triggers on UPDATE and DELETE
    // fire once for each affected row, and a log from version 1 has no voids of its own, so
    // without this one those two attempts on outreach_void would succeed by touching nothing.
    ASSERT_TRUE(store.voidEvent(panel, "p-0001-BREAST", added.event->id, "typed twice", stamp).event);
    const std::string voidAgain = "INSERT INTO outreach_void (event_id, reason, voided_at, voided_by) VALUES (" +
                                  std::to_string(added.event->id) + ", 'again', 't', 'x')";

    // The migrated file refuses every change, deletion and replacement.
    const char* attempts[] = {
        "UPDATE outreach_event SET note = 'changed'",
        "DELETE FROM outreach_event",
        "INSERT OR REPLACE INTO outreach_event (id, panel, row_id, kind, note, recorded_at) "
        "VALUES (1, 'seed:7', 'p-0001-BREAST', 'note', 'replaced', 't')",
        "UPDATE outreach_void SET reason = 'changed'",
        "DELETE FROM outreach_void",
        "INSERT INTO outreach_void (event_id, reason, voided_at, voided_by) VALUES (77, 'no such event', 't', 'x')",
        voidAgain.c_str(),
    };
    // Each attempt runs on its own connection, outside the store, so the refusals must come from
    // the triggers and constraints in the file itself.
    for (const char* attempt : attempts) EXPECT_NE(sql(file, attempt), SQLITE_OK) << attempt;
    const auto after = store.events().events;
    ASSERT_EQ(after.size(), c.kept.size() + 1);
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(after[i].note, c.kept[i].note);
      EXPECT_EQ(after[i].voided, c.kept[i].voided);
    }
  }
}

// A migration that fails half-way leaves the file as it was, its triggers
// included: here the name of the table the step builds is taken already.
TEST_F(OutreachMigrationTest, AMigrationThatFailsLeavesTheFileAsItWas) {
  const fs::path file = folder / "log.sqlite";
  // The extra table takes a name the migration needs, so the step starts on an otherwise valid
  // version 2 log and then fails.
  ASSERT_EQ(sql(file, std::string(version1) + version2 + version2Events +
                          "CREATE TABLE outreach_event_by_panel (id INTEGER PRIMARY KEY);"),
            SQLITE_OK);
  const auto store = OutreachStore::open(file, OutreachStore::Access::readWrite);
  EXPECT_FALSE(store.available());
  EXPECT_TRUE(store.unavailableReason().starts_with("the outreach log cannot be brought up to date"))
      << store.unavailableReason();
  EXPECT_NE(sql(file, "DELETE FROM outreach_event"), SQLITE_OK);
  EXPECT_NE(sql(file, "UPDATE outreach_void SET reason = 'changed'"), SQLITE_OK);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // One row answers three questions: the version number, the number of events and the number of
  // triggers. If preparing fails, the statement stays null and stepping it cannot give SQLITE_ROW,
  // so the next assertion covers that as well.
  sqlite3_prepare_v2(db,
                     "SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM outreach_event), "
                     "(SELECT count(*) FROM sqlite_schema WHERE type = 'trigger')",
                     -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 2);
  EXPECT_EQ(sqlite3_column_int(statement, 1), 3);
  // Two triggers come from the first version's script and four from the second's. A smaller number
  // would mean the failed step had dropped some of them for good.
  EXPECT_EQ(sqlite3_column_int(statement, 2), 6);
  // The statement goes first, because sqlite3_close refuses to close a connection that still has
  // one.
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

}  // namespace
}  // namespace tavrin::outreach
