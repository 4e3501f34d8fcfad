// The panel store's file: owner-only, never another program's file, replaced
// whole by each import (also when the importing process is killed), and read
// back whole or with a coding filter.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <random>

#include "full_disk.h"
#include "import_fixture.h"
#include "synthetic_export.h"

namespace tavrin::importer::testing {
namespace {

// lstat reports a link itself, not its target. The mask keeps the nine permission bits, so a
// regular file's 0100600 becomes 0600. A missing file gives 0, which no check against 0600
// accepts.
mode_t modeOf(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

TEST(PanelStore, TheStoreAndItsLogAreReadableByTheirOwnerOnly) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  const std::string store = folder / "panel.db";
  ImportOptions options;
  std::vector<mode_t> during;
  // The modes are taken from inside the import because the log and the shared-memory file exist
  // while its connection is open and may be gone afterwards. A false return would cancel the
  // import, so the callback returns true.
  options.progress = [&](const ImportProgress&) {
    for (const char* suffix : {"", "-wal", "-shm"}) during.push_back(modeOf(store + suffix));
    return true;
  };
  // A umask of 0 hides nothing: a file created as 0644 would show as 0644 here. The umask belongs
  // to the whole process, so it is restored before an assertion can leave the test.
  const mode_t before = ::umask(0);  // what the import creates must not depend on the umask
  const ImportOutcome outcome = importExport(store, {folder / "export.ndjson"}, options);
  ::umask(before);
  ASSERT_TRUE(outcome.imported) << outcome.error;
  ASSERT_GE(during.size(), 3u);
  for (const mode_t mode : during) EXPECT_EQ(mode, 0600u);
  EXPECT_EQ(modeOf(store), 0600u);

  // A store that others could read is made owner-only by the next import.
  ASSERT_EQ(::chmod(store.c_str(), 0644), 0);
  ASSERT_TRUE(importExport(store, {folder / "export.ndjson"}).imported);
  EXPECT_EQ(modeOf(store), 0600u);
}

// Five paths that must not be taken for a store. Each is to be refused with an error that names
// the path and the reason, and the contents of the files are compared afterwards.
TEST(PanelStore, APathThatIsNotAPanelStoreIsLeftUntouched) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  const std::string input = folder / "export.ndjson";

  fs::create_directory(folder.path() / "folder.db");
  // Opening a FIFO for reading waits for a writer, so an import that opened it before looking at
  // its type could hang the test.
  ASSERT_EQ(::mkfifo((folder / "fifo.db").c_str(), 0600), 0);
  // An empty file by itself is accepted as a new store (the full-disk test relies on that), so the
  // refusal of link.db must come from its being a link.
  writeFile(folder / "real.db", "");
  fs::create_symlink(folder / "real.db", folder.path() / "link.db");
  writeFile(folder / "notes.db", "shopping list\n");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "other.db").c_str(), &db), SQLITE_OK);
  // A valid SQLite database with a table called patient, as a store has, shows that a familiar
  // table name is not enough to pass.
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE patient (id TEXT); INSERT INTO patient VALUES ('x')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  const std::string otherBefore = readFile(folder / "other.db");

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"folder.db", "is not a regular file"},
      {"fifo.db", "is not a regular file"},
      {"link.db", "is not a regular file"},
      {"notes.db", "the file is not a panel store"},
      {"other.db", "the file is another program's database, not a panel store"},
  };
  for (const auto& [name, error] : cases) {
    const ImportOutcome outcome = importExport(folder / name, {input});
    EXPECT_FALSE(outcome.imported) << name;
    EXPECT_NE(outcome.error.find(error), std::string::npos) << name << ": " << outcome.error;
    EXPECT_NE(outcome.error.find(folder / name), std::string::npos) << outcome.error;
  }
  EXPECT_EQ(fs::file_size(folder / "real.db"), 0u);
  EXPECT_EQ(readFile(folder / "notes.db"), "shopping list\n");
  EXPECT_EQ(readFile(folder / "other.db"), otherBefore);
  // A log beside the file would be a sign that the import had begun to write to the other
  // database.
  EXPECT_FALSE(fs::exists(folder / "other.db-wal"));
  EXPECT_NE(loadPanel(folder / "other.db").error.find("another program's database"), std::string::npos);
  EXPECT_NE(readPanelInfo(folder / "missing.db").error.find("does not exist"), std::string::npos);
}

TEST(PanelStore, ACancelledImportLeavesTheStoreAsItWas) {
  TempFolder folder;
  writeFile(folder / "first.ndjson", asNdjson(smallExport()));
  std::string big;
  for (int i = 0; i < 100; ++i) appendSyntheticPatient(big, i);
  writeFile(folder / "second.ndjson", big);
  const std::string store = folder / "panel.db";
  ASSERT_TRUE(importExport(store, {folder / "first.ndjson"}).imported);
  ImportOptions options;
  std::uint64_t calls = 0;
  options.progress = [&](const ImportProgress& progress) {
    EXPECT_EQ(progress.bytesTotal, big.size());
    // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and cancels. calls is still 2
    // below, so no report follows the cancelled one.
    return ++calls < 2;
  };
  const ImportOutcome outcome = importExport(store, {folder / "second.ndjson"}, options);
  EXPECT_FALSE(outcome.imported);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(calls, 2u);
  // The store still describes the first import; with no panelName set, the panel took the name of
  // its file.
  const PanelInfoRead info = readPanelInfo(store);
  ASSERT_TRUE(info.info) << info.error;
  EXPECT_EQ(info.info->name, "first.ndjson");
  EXPECT_EQ(info.info->patients, 2u);
}

// What a store holds, counted: the panel's name, its patients and facts.
std::string contentsOf(const std::string& store) {
  const PanelLoad load = loadPanel(store);
  if (!load.panel) return "unreadable: " + load.error;
  std::size_t facts = 0;
  for (const auto& p : load.panel->patients) facts += p.facts.size();
  return load.panel->name + " " + std::to_string(load.panel->patients.size()) + " " + std::to_string(facts);
}

bool integrityOk(const std::string& store) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  const bool ok = sqlite3_step(check) == SQLITE_ROW &&
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  sqlite3_close(db);
  return ok;
}

// Imports in a child process that is killed: once while it waits inside its
// transaction, then at random moments. Each time the store holds exactly one
// whole import, the one before unless the child had committed its own.
TEST(PanelStore, AKilledImportLeavesTheStoreAsItWas) {
  TempFolder folder;
  writeFile(folder / "first.ndjson", asNdjson(smallExport()));
  std::string big;
  for (int i = 0; i < 120; ++i) appendSyntheticPatient(big, i);
  writeFile(folder / "second.ndjson", big);
  const std::string store = folder / "panel.db";
  ImportOptions firstName;
  firstName.panelName = "first";
  ASSERT_TRUE(importExport(store, {folder / "first.ndjson"}, firstName).imported);
  const std::string first = contentsOf(store);
  // Two patients and seven facts; the Claim is not stored. The rounds below compare against this
  // text.
  ASSERT_EQ(first, "first 2 7");

  // A fixed seed repeats the same delays from run to run; where in the import the kill lands still
  // depends on the machine's speed.
  std::mt19937 random(20260315);
  std::string second;
  for (int round = 0; round < 8; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      ImportOptions options;
      options.panelName = "second";
      options.progress = [&](const ImportProgress& progress) {
        // The first round waits, half-way, to be killed.
        if (round == 0 && progress.resources > 6000) {
          (void)!write(ready[1], "x", 1);
          // pause returns after a handled signal, so the loop keeps the child inside the import,
          // with its transaction uncommitted, until SIGKILL.
          for (;;) pause();
        }
        return true;
      };
      // From round 1 the byte goes out before the import starts, so the random delay runs from
      // about its beginning.
      if (round > 0) (void)!write(ready[1], "x", 1);
      const bool imported = importExport(store, {folder / "second.ndjson"}, options).imported;
      // _exit ends the child without returning through the test, so ~TempFolder doesn't delete the
      // folder the parent still needs and the child runs no further tests.
      _exit(imported ? 0 : 3);
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 and
    // fail, where it would otherwise wait forever.
    close(ready[1]);
    char signal;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    // Between 0 and 0.4 seconds, so a kill can fall before, during or after the commit.
    if (round > 0) usleep(std::uniform_int_distribution<useconds_t>(0, 400'000)(random));
    // A child that has already exited stays a zombie until waitpid, so its pid can't have gone to
    // another process.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    EXPECT_TRUE(integrityOk(store)) << "round " << round;
    const std::string now = contentsOf(store);
    if (round == 0 || WIFSIGNALED(status)) {
      // Killed: the import before, unless the kill came after the commit.
      if (now != first) {
        EXPECT_TRUE(now.starts_with("second 120 ")) << now;
      }
    } else {
      EXPECT_TRUE(now.starts_with("second 120 ")) << now;
    }
    // Round 0 was held in the progress callback, before the commit, so here the second import
    // can't have landed.
    if (round == 0) {
      EXPECT_EQ(now, first);
    }
    // Put the first import back for the next round.
    ASSERT_TRUE(importExport(store, {folder / "first.ndjson"}, firstName).imported);
  }
}

// An export of synthetic patients, big.ndjson in the folder; its path.
std::string writeSyntheticExport(const TempFolder& folder, int patients) {
  std::string text;
  for (int i = 0; i < patients; ++i) appendSyntheticPatient(text, i);
  // The file's name matters to callers: it becomes the panel's name when an import sets none, as
  // in the race test.
  writeFile(folder / "big.ndjson", text);
  return folder / "big.ndjson";
}

// The disk fills up after the commit landed in the log, as the checkpoint
// moves it into the file. A store that held no panel (a new path, or the
// empty file the window makes) is put back as it was and the import says so;
// a store that held one keeps the new panel in its log.
TEST(PanelStore, ADiskFullAtTheCheckpointIsAFailureForANewStore) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  const std::string input = folder / "export.ndjson";
  const std::string fresh = folder / "new.db", empty = folder / "empty.db", existing = folder / "existing.db";
  writeFile(empty, "");
  ImportOptions first;
  first.panelName = "first";
  ASSERT_TRUE(importExport(existing, {input}, first).imported);
  {
    // In a block of its own, so the real file system is the default again before the last check
    // reads the store.
    FullDiskAtCheckpoint full;
    for (const std::string& store : {fresh, empty}) {
      const ImportOutcome outcome = importExport(store, {input});
      EXPECT_TRUE(FullDiskAtCheckpoint::refused());
      EXPECT_FALSE(outcome.imported) << store;
      EXPECT_EQ(outcome.error, store + ": the disk is full; nothing was imported");
      // A log left behind would still hold the commit, and a later open could bring back a panel
      // the import had reported as not imported.
      EXPECT_FALSE(fs::exists(store + "-wal")) << store;
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(fs::file_size(empty), 0u);
    ImportOptions second;
    second.panelName = "second";
    // The commit stands in the log, where readers find it, so a refused checkpoint doesn't make
    // this import a failure.
    EXPECT_TRUE(importExport(existing, {input}, second).imported);
  }
  EXPECT_EQ(contentsOf(existing), "second 2 7");
}

// One import of a store at a time: a second one is refused before it touches
// anything, and the first lands whole.
TEST(PanelStore, ASecondImportOfAStoreInUseIsRefusedAndTouchesNothing) {
  TempFolder folder;
  // The export has to hold more than 6000 resources for the child to reach its pause.
  const std::string input = writeSyntheticExport(folder, 120);
  const std::string store = folder / "panel.db";

  // paused carries the child's byte to the parent, resume the parent's byte to the child.
  int paused[2], resume[2];
  ASSERT_EQ(pipe(paused), 0);
  ASSERT_EQ(pipe(resume), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ImportOptions options;
    options.panelName = "first";
    bool waited = false;
    options.progress = [&](const ImportProgress& progress) {
      // waited makes the child stop once; later reports are past 6000 as well and would wait for a
      // second byte.
      if (!waited && progress.resources > 6000) {
        waited = true;
        char go;
        (void)!write(paused[1], "x", 1);
        (void)!read(resume[0], &go, 1);
      }
      return true;
    };
    _exit(importExport(store, {input}, options).imported ? 0 : 3);
  }
  char signal;
  ASSERT_EQ(read(paused[0], &signal, 1), 1);
  ImportOptions options;
  options.panelName = "second";
  const ImportOutcome second = importExport(store, {input}, options);
  EXPECT_FALSE(second.imported);
  EXPECT_EQ(second.error, store + ": the panel store is in use by another import; the store is unchanged");
  // A failed import into a new path removes the files it made, as the full-disk test shows. A
  // refused one must not do so, since these belong to the import still running.
  EXPECT_TRUE(fs::exists(store));
  EXPECT_TRUE(fs::exists(store + "-wal"));
  // Lets the child finish; its exit code 0 then says that its import wasn't disturbed.
  ASSERT_EQ(write(resume[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(contentsOf(store).starts_with("first 120 ")) << contentsOf(store);
  for (int fd : {paused[0], paused[1], resume[0], resume[1]}) close(fd);
}

// Two imports started at once into a store that does not exist yet, again
// and again: whatever one of them reports as imported is in the store.
TEST(PanelStore, TwoImportsRacingForANewStoreNeverLoseTheOneThatLanded) {
  TempFolder folder;
  const std::string input = writeSyntheticExport(folder, 40);
  const std::string store = folder / "panel.db";
  // How far the two overlap can differ from round to round, so the race is run many times.
  for (int round = 0; round < 16; ++round) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The read below ends when the last write end of the pipe is closed. A child that kept its
        // own open would wait for itself.
        close(start[1]);
        char go;
        (void)!read(start[0], &go, 1);
        _exit(importExport(store, {input}).imported ? 0 : 3);
      }
    }
    close(start[0]);
    close(start[1]);  // both start now
    int landed = 0;
    for (const pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      if (WEXITSTATUS(status) == 0) ++landed;
    }
    EXPECT_GE(landed, 1) << "round " << round;
    // Both import the same file, so the expected contents are the same whichever landed last.
    EXPECT_TRUE(contentsOf(store).starts_with("big.ndjson 40 ")) << "round " << round << ": " << contentsOf(store);
    // The next round needs a path with nothing there, the log included. Removing a file that
    // doesn't exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store + suffix);
  }
}

// Links above the store (a home folder that is a link, say) are followed;
// only a store that is itself a link is refused.
TEST(PanelStore, LinksInTheFoldersAboveTheStoreAreFollowed) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  fs::create_directory(folder.path() / "real");
  // home is a link to real, so the store's path below passes through a link while its last part is
  // a plain file.
  fs::create_directory_symlink(folder.path() / "real", folder.path() / "home");
  fs::create_directory(folder.path() / "real" / "data");
  const std::string store = folder / "home/data/panel.db";
  const ImportOutcome outcome = importExport(store, {folder / "export.ndjson"});
  ASSERT_TRUE(outcome.imported) << outcome.error;
  EXPECT_TRUE(fs::is_regular_file(folder.path() / "real" / "data" / "panel.db"));
  EXPECT_EQ(renamePanel(store, "North"), "");
  EXPECT_EQ(contentsOf(store), "North 2 7");
  ASSERT_TRUE(readPanelInfo(store).info);
  EXPECT_EQ(modeOf(folder / "real/data/panel.db"), 0600u);
  // The same folder link leads here, but now the last part is a link too, and that is refused.
  fs::create_symlink(folder / "real/data/panel.db", folder.path() / "real" / "data" / "link.db");
  EXPECT_EQ(loadPanel(folder / "home/data/link.db").error, folder / "home/data/link.db" + " is not a regular file");
}

// A coding filter thins out facts, not patients. p1 has four facts (o1, c1, e1, m1) and keeps o1;
// p2 has three (o2, pr1, cov1) and keeps o2.
TEST(PanelStore, LoadingWithACodingFilterKeepsEveryPatient) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  const std::string store = folder / "panel.db";
  ASSERT_TRUE(importExport(store, {folder / "export.ndjson"}).imported);
  LoadOptions options;
  std::vector<std::string> asked;
  options.acceptCoding = [&](std::string_view system, std::string_view code) {
    asked.push_back(std::string(code));
    // A fact's code, and another fact's value code.
    return (system == "http://loinc.org" && code == "8867-4") ||
           (system == "http://snomed.info/sct" && code == "260385009");
  };
  const PanelLoad load = loadPanel(store, options);
  ASSERT_TRUE(load.panel) << load.error;
  ASSERT_EQ(load.panel->patients.size(), 2u);
  ASSERT_EQ(load.panel->patients[0].facts.size(), 1u);
  EXPECT_EQ(load.panel->patients[0].facts[0].id, "o1");
  // The fact comes whole: its other codings and its quantity.
  EXPECT_EQ(load.panel->patients[0].facts[0].category.size(), 1u);
  ASSERT_TRUE(load.panel->patients[0].facts[0].valueQuantity);
  EXPECT_EQ(load.panel->patients[0].facts[0].valueQuantity->unit, "/min");
  ASSERT_EQ(load.panel->patients[1].facts.size(), 1u);
  // o2's own code is 1234-5, which the filter turns down; it passes through its value code
  // 260385009.
  EXPECT_EQ(load.panel->patients[1].facts[0].id, "o2");
  // c1's code was asked about although it was turned down, so the filter sees codes of facts that
  // are then dropped.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "C50.911"), asked.end());

  options.acceptCoding = [](std::string_view, std::string_view) { return false; };
  const PanelLoad none = loadPanel(store, options);
  ASSERT_TRUE(none.panel);
  EXPECT_EQ(none.panel->patients.size(), 2u);
  EXPECT_TRUE(none.panel->patients[0].facts.empty());
}

TEST(PanelStore, ThePanelInfoAndTheSummaryText) {
  TempFolder folder;
  const std::string text = asNdjson(smallExport());
  writeFile(folder / "export.ndjson", text);
  const std::string store = folder / "panel.db";
  ImportOptions options;
  options.panelName = "Clinic North";
  const ImportOutcome outcome = importExport(store, {folder / "export.ndjson"}, options);
  ASSERT_TRUE(outcome.imported);
  const PanelInfoRead info = readPanelInfo(store);
  ASSERT_TRUE(info.info) << info.error;
  EXPECT_EQ(info.info->name, "Clinic North");
  EXPECT_EQ(info.info->patients, 2u);
  // The patients count as resources: 2 patients and 7 facts. The Claim doesn't count.
  EXPECT_EQ(info.info->resources, 9u);
  // pr1 starts on the first day and e1 ends on the last. The birth dates, 1955-02-03 and 1960-05,
  // are earlier but don't count.
  EXPECT_EQ(info.info->firstDay, "2019-04-01");
  EXPECT_EQ(info.info->lastDay, "2024-03-03");
  // The form is that of 2026-01-01T00:00:00Z: 10 characters for the day, the T, 8 for the time and
  // the Z make 20.
  EXPECT_EQ(info.info->importedAt.size(), 20u);
  EXPECT_TRUE(info.info->importedAt.ends_with("Z"));
  ASSERT_EQ(info.info->files.size(), 1u);
  EXPECT_EQ(info.info->files[0].name, "export.ndjson");
  EXPECT_EQ(info.info->files[0].bytes, text.size());

  const std::string summary = importSummaryText(outcome.summary);
  EXPECT_TRUE(summary.starts_with("Imported 2 patients and 9 resources from 1 file (")) << summary;
  EXPECT_NE(summary.find("\n  Patient 2\n  Encounter 1\n  Condition 1\n  Procedure 1\n  Observation 2\n  "
                         "MedicationRequest 1\n  Coverage 1\nDates from 2019-04-01 to 2024-03-03\n"
                         "Not kept, of other types: 1 resource (Claim 1)\n"),
            std::string::npos)
      << summary;
  // Names, a record number and a clinician from the export must not turn up in the summary.
  for (const char* name : {"Official", "Usual", "Second", "MRN-1", "Ada", "Dr A"})
    EXPECT_EQ(summary.find(name), std::string::npos) << name;
}

// A rename changes the name only, lands in the file itself, and leaves a file
// that is not a panel store untouched.
TEST(PanelStore, RenamingAPanelKeepsEverythingElse) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  const std::string store = folder / "panel.db";
  ASSERT_TRUE(importExport(store, {folder / "export.ndjson"}).imported);
  const PanelInfoRead before = readPanelInfo(store);
  ASSERT_TRUE(before.info) << before.error;

  EXPECT_EQ(renamePanel(store, "Clinic Süd · 2026"), "");
  const PanelInfoRead after = readPanelInfo(store);
  ASSERT_TRUE(after.info) << after.error;
  EXPECT_EQ(after.info->name, "Clinic Süd · 2026");
  EXPECT_EQ(after.info->importedAt, before.info->importedAt);
  EXPECT_EQ(after.info->patients, 2u);
  EXPECT_EQ(contentsOf(store), "Clinic Süd · 2026 2 7");
  // Nothing of the rename is left in a log beside the file.
  EXPECT_TRUE(!fs::exists(store + "-wal") || fs::file_size(store + "-wal") == 0);
  EXPECT_EQ(modeOf(store), 0600u);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "other.db").c_str(), &db), SQLITE_OK);
  // The table has the name and the columns id and name that a store's panel table has, so a rename
  // that went by the table alone would change it.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE panel (id INTEGER, name TEXT); INSERT INTO panel VALUES (1, 'x')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string otherBefore = readFile(folder / "other.db");
  fs::create_directory(folder.path() / "folder.db");
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"other.db", "another program's database"},
      {"folder.db", "is not a regular file"},
      {"missing.db", "does not exist"},
  };
  for (const auto& [name, error] : refused)
    EXPECT_NE(renamePanel(folder / name, "New").find(error), std::string::npos) << name;
  EXPECT_EQ(readFile(folder / "other.db"), otherBefore);
  EXPECT_EQ(renamePanel(store, ""), "the panel's name is empty");
  EXPECT_EQ(readPanelInfo(store).info->name, "Clinic Süd · 2026");
}

// A store written before the sex extension, ages and supplies were kept:
// its schema as that version wrote it.
constexpr const char* storeOfVersion1 = R"sql(
CREATE TABLE panel (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  name TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  patients INTEGER NOT NULL,
  resources INTEGER NOT NULL,
  first_day TEXT,
  last_day TEXT
);
CREATE TABLE source_file (
  file INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  bytes INTEGER NOT NULL
);
CREATE TABLE coding (
  id INTEGER PRIMARY KEY,
  system TEXT,
  code TEXT,
  display TEXT
);
CREATE TABLE patient (
  key INTEGER PRIMARY KEY,
  id TEXT NOT NULL,
  family TEXT,
  given TEXT,
  mrn TEXT,
  birth_date TEXT,
  gender TEXT,
  sex TEXT NOT NULL,
  clinician TEXT,
  organization TEXT,
  file INTEGER NOT NULL,
  line INTEGER NOT NULL,
  entry INTEGER NOT NULL,
  facts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE fact (
  seq INTEGER PRIMARY KEY,
  patient INTEGER NOT NULL,
  code BLOB,
  value_codes BLOB,
  type INTEGER NOT NULL,
  id TEXT NOT NULL,
  status TEXT,
  verification TEXT,
  intent TEXT,
  category BLOB,
  body_site BLOB,
  quantity_value REAL,
  quantity_unit INTEGER,
  value_text TEXT,
  flags INTEGER NOT NULL,
  when_start TEXT,
  when_end TEXT,
  abatement_start TEXT,
  abatement_end TEXT,
  file INTEGER NOT NULL,
  line INTEGER NOT NULL,
  entry INTEGER NOT NULL
);
PRAGMA application_id = 1414942785;
PRAGMA user_version = 1;
)sql";

// An older store is read as it was written, renamed in place, and replaced
// whole by the next import into it.
TEST(PanelStore, AStoreOfTheFirstVersionIsReadAndAnImportReplacesIt) {
  TempFolder folder;
  const std::string store = folder / "old.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, storeOfVersion1, nullptr, nullptr, nullptr), SQLITE_OK);
  // p1 has sex F and p2 has U, the two cases checked below. The fact names its columns, so code,
  // value_codes and the others left out are null, and loading has to cope with that.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO panel VALUES (1, 'Old', '2026-01-01T00:00:00Z', 2, 3, NULL, NULL);"
                         "INSERT INTO source_file VALUES (0, 'export.ndjson', 10);"
                         "INSERT INTO patient VALUES (0, 'p1', 'A', 'B', '1', '1970-01-01', 'male', 'F', NULL, NULL, "
                         "0, 1, 0, 1);"
                         "INSERT INTO patient VALUES (1, 'p2', 'C', 'D', '2', '1970-01-01', 'female', 'U', NULL, "
                         "NULL, 0, 2, 0, 0);"
                         "INSERT INTO fact (seq, patient, type, id, flags, when_start, file, line, entry) VALUES "
                         "(0, 0, 1, 'e1', 2, '2026-03-01', 0, 3, 0)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ::chmod(store.c_str(), 0600);

  const PanelLoad old = loadPanel(store);
  ASSERT_TRUE(old.panel) << old.error;
  ASSERT_EQ(old.panel->patients.size(), 2u);
  // F in the sex column comes back as 248152002 and U as an empty text, as this schema has no
  // column for the extension itself.
  EXPECT_EQ(old.panel->patients[0].sexExtension, "248152002");  // its sex, as it was read then
  EXPECT_EQ(old.panel->patients[1].sexExtension, "");
  EXPECT_EQ(old.panel->patients[0].facts.size(), 1u);
  EXPECT_EQ(renamePanel(store, "Renamed"), "");
  EXPECT_EQ(readPanelInfo(store).info->name, "Renamed");

  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  const ImportOutcome outcome = importExport(store, {folder / "export.ndjson"});
  ASSERT_TRUE(outcome.imported) << outcome.error;
  const PanelLoad replaced = loadPanel(store);
  ASSERT_TRUE(replaced.panel) << replaced.error;
  EXPECT_EQ(contentsOf(store), "export.ndjson 2 7");
  // Read straight from the file: version 1 has become 2, so the import replaced the schema as well
  // as the rows.
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), 2);
  sqlite3_finalize(version);
  sqlite3_close(db);
}

}  // namespace
}  // namespace tavrin::importer::testing
