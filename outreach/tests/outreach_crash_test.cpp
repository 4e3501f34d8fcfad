// Writers killed at random moments: every event acknowledged before the kill
// is in the log afterwards, and the file passes SQLite's integrity check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "tavrin/outreach/outreach_store.h"

namespace tavrin::outreach {
namespace {

namespace fs = std::filesystem;

constexpr int iterations = 60;

const RowExists everyRowExists = [](const PanelKey&, std::string_view) { return true; };
const Stamp crashStamp{"2026-12-15T00:00:00.000Z", std::chrono::year{2026} / 12 / 15, "tester"};

// Records events until killed, writing each committed event's id and note to
// the pipe only after record() has returned it.
[[noreturn]] void writeUntilKilled(const fs::path& path, int iteration, int out) {
  // Opened in the child, after the fork, because an SQLite connection must not be carried across
  // one.
  auto store = OutreachStore::open(path, OutreachStore::Access::readWrite);
  // _exit skips the exit handlers inherited from the parent, and the different codes tell which
  // step failed.
  if (!store.available()) _exit(2);
  for (int k = 0;; ++k) {
    // Iteration and counter together make each note unique, so an id that came back with another
    // event's content would show.
    const std::string note = "iteration " + std::to_string(iteration) + " event " + std::to_string(k);
    const auto recorded = store.record({seedPanel(3), "p-0001-BREAST", "note", {}, note}, crashStamp, everyRowExists);
    if (!recorded.event) _exit(3);
    const std::string line = std::to_string(recorded.event->id) + " " + note + "\n";
    // The parent reads only after the kill, so a full pipe would merely block the writer here
    // until it is killed.
    if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
  }
}

TEST(OutreachCrashTest, KilledWritersLoseNoAcknowledgedEvent) {
  char pattern[] = "/tmp/outreach-crash-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  const fs::path path = folder / "outreach.sqlite";
  // The fixed seed repeats the same delays in each run, though not the exact point at which a kill
  // lands.
  std::mt19937 random(20261215);
  std::map<std::int64_t, std::string> acknowledged;

  for (int iteration = 0; iteration < iterations; ++iteration) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      close(channel[0]);
      writeUntilKilled(path, iteration, channel[1]);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // pipe.
    close(channel[1]);
    // Up to 60 ms, so a kill can fall while the log is being opened as well as during a commit.
    usleep(std::uniform_int_distribution<useconds_t>(0, 60'000)(random));
    kill(writer, SIGKILL);
    int status = 0;
    // Returns once the writer is dead, so the next one never runs beside it.
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
    std::string lines;
    char buffer[4096];
    // What was written before the kill stays in the pipe, and a read of 0 bytes marks its end.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
      lines.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      const auto space = line.find(' ');
      // "12 iteration 0 event 11" is split at the first space into id 12 and the note "iteration 0
      // event 11".
      acknowledged[std::stoll(line.substr(0, space))] = line.substr(space + 1);
    }
  }

  auto store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  ASSERT_TRUE(store.available()) << store.unavailableReason();
  std::map<std::int64_t, std::string> found;
  const auto read = store.events();
  ASSERT_EQ(read.error, "");
  for (const OutreachEvent& event : read.events) found[event.id] = event.note;
  std::size_t present = 0;
  // Checked in one direction only: a kill between the commit and the pipe write leaves an event in
  // the log that was never acknowledged.
  for (const auto& [id, note] : acknowledged) {
    const auto it = found.find(id);
    ASSERT_NE(it, found.end()) << "acknowledged event " << id << " is missing";
    EXPECT_EQ(it->second, note);
    ++present;
  }

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  // Goes further than the quick_check made when the store opens: it also compares the indexes with
  // their tables.
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);

  std::cout << "crash test: " << iterations << " writers killed, " << acknowledged.size() << " events acknowledged, "
            << present << " of them found, " << found.size() << " events in the log\n";
  // Without this the test would pass having checked nothing if each writer died before its first
  // event.
  EXPECT_GT(acknowledged.size(), 0u);
  // A failed ASSERT returns earlier, which leaves the folder in place for inspection.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrin::outreach
