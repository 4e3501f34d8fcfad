// The command-line tool over an outreach log: listing its events and adding
// each row's latest event to the queue. The log is a small fixture written
// through the store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "tavrin/outreach/outreach_store.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using outreach::OutreachStore;

struct Ran {
  int status;
  std::string out;
  std::string err;
};

Ran runTool(const std::vector<std::string>& args) {
  // Arguments that do not parse fail the test without stopping it; status 2 stands in because
  // nothing was run.
  const CliParse parsed = parseArguments(args);
  EXPECT_TRUE(parsed.command) << parsed.error;
  std::ostringstream out, err;
  const int status = parsed.command ? runCommand(*parsed.command, out, err) : 2;
  return {status, out.str(), err.str()};
}

class OutreachCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // `mkdtemp` writes the chosen name over the X characters, so it needs a writable array and not
    // a string literal.
    char pattern[] = "/tmp/outreach-cli-XXXXXX";
    folder = mkdtemp(pattern);
    log = (folder / "outreach.sqlite").string();
    auto store = OutreachStore::open(log, OutreachStore::Access::readWrite);
    // The row check accepts any row, so the fixture's rows need not be looked up in a panel.
    const auto anyRow = [](const outreach::PanelKey&, std::string_view) { return true; };
    // The order matters: the events get ids 1 to 4 as they are recorded, and both the void below
    // and the expected listings name those ids.
    const outreach::NewOutreachEvent events[] = {
        {outreach::seedPanel(0), "p-0009-BREAST", "contacted", {}, "no answer, \"call back\""},
        {outreach::seedPanel(0), "p-0009-BREAST", "scheduled", "2027-01-15", ""},
        {outreach::seedPanel(5), "p-0001-LUNG", "declined", {}, ""},
        {outreach::seedPanel(0), "p-0009-BREAST", "declined", {}, ""},
    };
    const outreach::Stamp stamp{"2026-12-15T09:30:00.000Z", std::chrono::year{2026} / 12 / 15, "coordinator"};
    for (const auto& e : events) ASSERT_TRUE(store.record(e, stamp, anyRow).event);
    // The last step was recorded on the wrong row: voided the next morning.
    const outreach::Stamp next{"2026-12-16T08:00:00.000Z", std::chrono::year{2026} / 12 / 16, "supervisor"};
    // Voiding event 4 leaves event 2, scheduled for 2027-01-15, as the latest one that counts for
    // p-0009-BREAST in seed 0. The queue test depends on this.
    ASSERT_TRUE(store.voidEvent(outreach::seedPanel(0), "p-0009-BREAST", 4, "wrong row, see p-0010", next).event);
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }
  // Static because the suite is set up once and its tests share one log. A test that needs other
  // content writes its own file in the folder, so that the four events stay as listed.
  static inline fs::path folder;
  static inline std::string log;
};

TEST_F(OutreachCliTest, ListsTheEventsOfTheLog) {
  // Without `--seed` the listing covers the events of both seeds, the voided one included. A field
  // with a comma or a quote is quoted, with inner quotes doubled, and lines end in CR LF.
  const Ran all = runTool({"outreach", "--db", log, "--format", "csv"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            "id,recordedAt,seed,rowId,kind,date,note,recordedBy,voidedAt,voidedBy,voidReason\r\n"
            "1,2026-12-15T09:30:00.000Z,0,p-0009-BREAST,contacted,,\"no answer, \"\"call back\"\"\",coordinator,,,\r\n"
            "2,2026-12-15T09:30:00.000Z,0,p-0009-BREAST,scheduled,2027-01-15,,coordinator,,,\r\n"
            "3,2026-12-15T09:30:00.000Z,5,p-0001-LUNG,declined,,,coordinator,,,\r\n"
            "4,2026-12-15T09:30:00.000Z,0,p-0009-BREAST,declined,,,coordinator,2026-12-16T08:00:00.000Z,supervisor,"
            "\"wrong row, see p-0010\"\r\n");
  // Only event 3 belongs to seed 5. In JSON a missing date and a missing void are null, while an
  // empty note stays an empty string.
  const Ran seed5 = runTool({"outreach", "--db", log, "--seed", "5", "--format", "json"});
  EXPECT_EQ(seed5.out,
            "[{\"id\":3,\"seed\":5,\"rowId\":\"p-0001-LUNG\",\"kind\":\"declined\",\"date\":null,\"note\":\"\","
            "\"recordedAt\":\"2026-12-15T09:30:00.000Z\",\"recordedBy\":\"coordinator\",\"voided\":null}]\n");
  const Ran seed0 = runTool({"outreach", "--db", log, "--seed", "0", "--format", "json"});
  EXPECT_NE(seed0.out.find("\"voided\":{\"at\":\"2026-12-16T08:00:00.000Z\",\"by\":\"supervisor\",\"reason\":\"wrong "
                           "row, see p-0010\"}"),
            std::string::npos)
      << seed0.out;
  // Without `--format` the output is a table. Its columns are as wide as their widest cell plus
  // two spaces: the longest note, `no answer, "call back"`, has 22 characters, so the 4 of NOTE
  // are followed by 20 spaces.
  const Ran table = runTool({"outreach", "--db", log});
  EXPECT_NE(table.out.find("scheduled  2027-01-15"), std::string::npos);
  EXPECT_TRUE(
      table.out.starts_with("ID  RECORDED                  SEED  ROW            KIND       DATE        NOTE"
                            "                    RECORDED BY  VOIDED                    VOIDED BY   "
                            "VOID REASON\n"))
      << table.out;
  // The newline right after the reason shows that the last column is not padded.
  EXPECT_NE(table.out.find("coordinator  2026-12-16T08:00:00.000Z  supervisor  wrong row, see p-0010\n"),
            std::string::npos)
      << table.out;
}

TEST_F(OutreachCliTest, AddsEachRowsLatestEventToTheQueue) {
  const Ran queue = runTool({"queue", "--seed", "0", "--outreach-db", log, "--format", "csv", "--limit", "2"});
  EXPECT_EQ(queue.status, 0) << queue.err;
  // `getline` removes only the LF, so each line still ends in the CR that the expectations below
  // include.
  std::istringstream lines(queue.out);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_TRUE(header.ends_with(",priorityScore,latestOutreachKind,latestOutreachDate\r")) << header;
  EXPECT_TRUE(first.starts_with("p-0009-BREAST,")) << first;
  EXPECT_TRUE(first.ends_with(",scheduled,2027-01-15\r")) << first;  // the declined step after it is voided
  // The second row has no outreach event, so both of its added columns are empty.
  EXPECT_TRUE(second.ends_with(",,\r")) << second;

  const Ran json = runTool({"queue", "--seed", "0", "--outreach-db", log, "--format", "json", "--limit", "1"});
  EXPECT_NE(json.out.find("\"latestOutreach\":{\"kind\":\"scheduled\",\"date\":\"2027-01-15\""), std::string::npos);
}

TEST_F(OutreachCliTest, ALogThatCannotBeReadExitsWithItsReason) {
  const std::string text = (folder / "notes.txt").string();
  { std::ofstream(text) << "not a database\n"; }
  // The inner block above has closed the stream by now, so the text is on disk before the tool
  // opens the file.
  const Ran ran = runTool({"outreach", "--db", text});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "tavrin-panel: " + text + ": the outreach log file is not a database\n");
  EXPECT_EQ(runTool({"queue", "--outreach-db", (folder / "missing.sqlite").string()}).status, 1);
  const Ran folderAsLog = runTool({"outreach", "--db", folder.string()});
  EXPECT_EQ(folderAsLog.status, 1);
  EXPECT_EQ(folderAsLog.err, "tavrin-panel: " + folder.string() + ": the outreach log path is not a regular file\n");
  EXPECT_EQ(folderAsLog.out, "");
  // These two are refused while parsing: `outreach` needs its `--db`, and `panel` does not take
  // one. They call `parseArguments` directly because `runTool` would count the refusal as a test
  // failure.
  EXPECT_FALSE(parseArguments({"outreach"}).command);
  EXPECT_FALSE(parseArguments({"panel", "--db", log}).command);
}

// A note written by an older version or by another program may hold any
// character. The table shows control characters as escapes, so that a note
// can neither start a row of its own nor move the cursor; CSV and JSON keep
// the note as it is.
TEST_F(OutreachCliTest, ShowsControlCharactersInATableAsEscapes) {
  // A separate file keeps this note out of the shared log. Opening it through the store creates
  // the tables, and the temporary store is gone at the end of that statement; the row is then
  // inserted with plain SQL, past the store's `record`.
  const std::string written = (folder / "written-elsewhere.sqlite").string();
  { ASSERT_TRUE(OutreachStore::open(written, OutreachStore::Access::readWrite).available()); }
  // The note holds a line break followed by text that imitates a table row, a carriage return, a
  // terminal escape sequence, a tab, DEL, the C1 control U+0085 and a backslash. The backslash
  // must come out doubled, or a typed `\n` would look the same as an escaped line break.
  const std::string note = "called\n9   2026-12-15  0  p-0001-LUNG  declined\r\x1b[2J\ttab \x7f\u0085 back\\slash";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(written.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO outreach_event (panel, row_id, kind, note, recorded_at) "
                     "VALUES ('seed:0', 'p-0009-BREAST', 'note', ?1, '2026-12-15T09:30:00.000Z')",
                     -1, &insert, nullptr);
  // The length is passed explicitly, and SQLITE_TRANSIENT makes SQLite take its own copy of the
  // bytes.
  sqlite3_bind_text(insert, 1, note.data(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(db);

  const Ran table = runTool({"outreach", "--db", written});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 2) << table.out;  // the header and one row
  EXPECT_NE(table.out.find("called\\n9   2026-12-15  0  p-0001-LUNG  declined\\r\\x1b[2J\\ttab \\x7f\\u0085 "
                           "back\\\\slash"),
            std::string::npos)
      << table.out;
  // Scans the whole table by bytes; only the LF that ends a line may remain of the control
  // characters.
  for (std::size_t i = 0; i < table.out.size(); ++i) {
    const auto c = static_cast<unsigned char>(table.out[i]);
    // UTF-8 writes U+0080 to U+009F as the byte C2 followed by 80 to 9F, so U+0085 is C2 85. From
    // C2 A0 on the characters are printable or spaces and are allowed.
    const bool c1 = c == 0xC2 && i + 1 < table.out.size() && static_cast<unsigned char>(table.out[i + 1]) < 0xA0;
    EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7F || c1) << "byte " << i << " of the table is a control";
  }

  const Ran csv = runTool({"outreach", "--db", written, "--format", "csv"});
  // The line breaks force quotes around the field, and the note has no quotes of its own to
  // double, so its bytes appear unchanged.
  EXPECT_NE(csv.out.find(",\"" + note + "\""), std::string::npos) << csv.out;
  const Ran json = runTool({"outreach", "--db", written, "--format", "json"});
  // Parsing undoes the JSON escapes, so this compares the note itself and not its spelling in the
  // output.
  EXPECT_EQ(nlohmann::json::parse(json.out)[0]["note"], note);
}

}  // namespace
}  // namespace tavrin
