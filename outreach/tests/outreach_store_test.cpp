// The outreach log's file: appending, reading back, versions, and files that
// cannot serve as the log, which stay untouched.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tavrin/outreach/outreach_store.h"

namespace tavrin::outreach {
namespace {

namespace fs = std::filesystem;

const RowExists anyRow = [](std::uint32_t, std::string_view id) { return id.starts_with("p-"); };

class OutreachStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/outreach-test-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder / "outreach.sqlite";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, ignored);
    fs::remove_all(folder, ignored);
  }
  static std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs SQL on the file through a connection of its own.
  void sql(const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  fs::path folder;
  fs::path path;
};

TEST_F(OutreachStoreTest, AppendsEventsAndReadsEachRowsLatest) {
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  const NewOutreachEvent steps[] = {
      {7, "p-0001-BREAST", "contacted", {}, "left a voicemail"},
      {7, "p-0002-LUNG", "letter_sent", {}, ""},
      {7, "p-0001-BREAST", "scheduled", "2027-01-15", "mammogram booked"},
      {8, "p-0001-BREAST", "declined", {}, ""},
  };
  std::int64_t last = 0;
  for (const auto& step : steps) {
    const auto recorded = store.record(step, "2026-12-15T09:30:00.000Z", anyRow);
    ASSERT_TRUE(recorded.event) << recorded.error;
    EXPECT_GT(recorded.event->id, last);
    last = recorded.event->id;
  }

  const auto history = store.eventsForRow(7, "p-0001-BREAST");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].kind, "scheduled");  // newest first
  EXPECT_EQ(history[0].date, "2027-01-15");
  EXPECT_EQ(history[0].note, "mammogram booked");
  EXPECT_EQ(history[0].recordedAt, "2026-12-15T09:30:00.000Z");
  EXPECT_EQ(history[1].kind, "contacted");
  EXPECT_EQ(history[1].date, std::nullopt);

  const auto latest = store.latestForPanel(7);
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].rowId, "p-0001-BREAST");
  EXPECT_EQ(latest[0].kind, "scheduled");
  EXPECT_EQ(latest[1].kind, "letter_sent");
  EXPECT_EQ(store.events().size(), 4u);
  EXPECT_EQ(store.events(8).size(), 1u);

  // Kept across a reopen, and readable without write access.
  store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  EXPECT_EQ(store.eventsForRow(7, "p-0001-BREAST").size(), 2u);
}

TEST_F(OutreachStoreTest, ARefusedEventWritesNothing) {
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  const auto refused = store.record({7, "x-1", "note", {}, ""}, "2026-12-15T09:30:00.000Z", anyRow);
  EXPECT_FALSE(refused.event);
  EXPECT_EQ(refused.error, "the panel of seed 7 has no row 'x-1'");
  EXPECT_TRUE(store.events().empty());
}

TEST_F(OutreachStoreTest, EventsCannotBeChangedOrDeletedEvenFromOutside) {
  {
    auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
    ASSERT_TRUE(store.record({7, "p-0001-BREAST", "note", {}, "kept"}, "t", anyRow).event);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "UPDATE outreach_event SET note = 'changed'", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "DELETE FROM outreach_event", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  ASSERT_EQ(store.events().size(), 1u);
  EXPECT_EQ(store.events()[0].note, "kept");
}

TEST_F(OutreachStoreTest, KeepsItsSchemaVersionAndRefusesANewerOne) {
  { auto store = OutreachStore::open(path, OutreachStore::Access::readWrite); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), outreachSchemaVersion);
  sqlite3_finalize(statement);
  sqlite3_close(db);

  sql("PRAGMA user_version = 2");
  const std::string before = contents(path);
  const auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  EXPECT_FALSE(store.available());
  EXPECT_EQ(store.unavailableReason(),
            "the outreach log was written by a newer version of Tavrin Health (schema 2; this version reads up to 1)");
  EXPECT_EQ(contents(path), before);
}

TEST_F(OutreachStoreTest, FilesThatCannotServeAsTheLogStayUntouched) {
  struct Case {
    const char* what;
    std::string bytes;  // the file's contents; empty: made by SQL below
    const char* reason;
  };
  const Case cases[] = {
      {"text file", "patient list\nnot a database\n", "the outreach log file is not a database"},
      {"damaged database", "", "the outreach log file is damaged"},
      {"another program's database", "", "the file is another program's database, not an outreach log"},
  };
  for (const Case& c : cases) {
    fs::remove(path);
    fs::remove(fs::path(path.string() + "-wal"));
    if (!c.bytes.empty()) {
      std::ofstream(path, std::ios::binary) << c.bytes;
    } else if (std::string(c.what) == "another program's database") {
      sql("CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x');");
    } else {
      // A log whose pages after the header are overwritten.
      {
        auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
        for (int i = 0; i < 200; ++i)
          store.record({7, "p-0001-BREAST", "note", {}, std::string(500, 'n')}, "t", anyRow);
      }
      sql("PRAGMA wal_checkpoint(TRUNCATE)");
      std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(4096 + 100);
      const std::string garbage(8192, '\x5a');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const std::string before = contents(path);
    const auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
    EXPECT_FALSE(store.available()) << c.what;
    EXPECT_EQ(store.unavailableReason(), c.reason) << c.what;
    EXPECT_EQ(contents(path), before) << c.what << ": the file was changed";
  }
}

TEST_F(OutreachStoreTest, AReadOnlyFileIsReportedAndLeftAlone) {
  {
    auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
    ASSERT_TRUE(store.record({7, "p-0001-BREAST", "note", {}, "kept"}, "t", anyRow).event);
  }
  sql("PRAGMA journal_mode = DELETE");  // no write-ahead log left beside it
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const std::string before = contents(path);
  // Permission bits do not stop root, so the opening runs as an unprivileged
  // user when the tests run as root.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const auto writer = OutreachStore::open(path, OutreachStore::Access::readWrite);
    const auto reader = OutreachStore::open(path, OutreachStore::Access::readOnly);
    const std::string said = writer.unavailableReason() + "|" + std::to_string(reader.events().size());
    (void)!write(report[1], said.data(), said.size());
    _exit(0);
  }
  close(report[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(said, "the outreach log file cannot be written (read-only)|1");
  EXPECT_EQ(contents(path), before);
}

TEST_F(OutreachStoreTest, ALockedFileIsReportedAsLocked) {
  { auto store = OutreachStore::open(path, OutreachStore::Access::readWrite); }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  EXPECT_FALSE(store.available());
  EXPECT_EQ(store.unavailableReason(), "the outreach log is locked by another program");
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

}  // namespace
}  // namespace tavrin::outreach
