// The command-line tool over an outreach log: listing its events and adding
// each row's latest event to the queue. The log is a small fixture written
// through the store.
#include <gtest/gtest.h>
#include <unistd.h>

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

Ran run(const std::vector<std::string>& args) {
  const CliParse parsed = parseArguments(args);
  EXPECT_TRUE(parsed.command) << parsed.error;
  std::ostringstream out, err;
  const int status = parsed.command ? runCommand(*parsed.command, out, err) : 2;
  return {status, out.str(), err.str()};
}

class OutreachCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/outreach-cli-XXXXXX";
    folder = mkdtemp(pattern);
    log = (folder / "outreach.sqlite").string();
    auto store = OutreachStore::open(log, OutreachStore::Access::readWrite);
    const auto anyRow = [](std::uint32_t, std::string_view) { return true; };
    const outreach::NewOutreachEvent events[] = {
        {0, "p-0009-BREAST", "contacted", {}, "no answer, \"call back\""},
        {0, "p-0009-BREAST", "scheduled", "2027-01-15", ""},
        {5, "p-0001-LUNG", "declined", {}, ""},
    };
    for (const auto& e : events) ASSERT_TRUE(store.record(e, "2026-12-15T09:30:00.000Z", anyRow).event);
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }
  static inline fs::path folder;
  static inline std::string log;
};

TEST_F(OutreachCliTest, ListsTheEventsOfTheLog) {
  const Ran all = run({"outreach", "--db", log, "--format", "csv"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            "id,recordedAt,seed,rowId,kind,date,note\r\n"
            "1,2026-12-15T09:30:00.000Z,0,p-0009-BREAST,contacted,,\"no answer, \"\"call back\"\"\"\r\n"
            "2,2026-12-15T09:30:00.000Z,0,p-0009-BREAST,scheduled,2027-01-15,\r\n"
            "3,2026-12-15T09:30:00.000Z,5,p-0001-LUNG,declined,,\r\n");
  const Ran seed5 = run({"outreach", "--db", log, "--seed", "5", "--format", "json"});
  EXPECT_EQ(seed5.out,
            "[{\"id\":3,\"seed\":5,\"rowId\":\"p-0001-LUNG\",\"kind\":\"declined\",\"date\":null,\"note\":\"\","
            "\"recordedAt\":\"2026-12-15T09:30:00.000Z\"}]\n");
  EXPECT_NE(run({"outreach", "--db", log}).out.find("scheduled  2027-01-15"), std::string::npos);
}

TEST_F(OutreachCliTest, AddsEachRowsLatestEventToTheQueue) {
  const Ran queue = run({"queue", "--seed", "0", "--outreach-db", log, "--format", "csv", "--limit", "2"});
  EXPECT_EQ(queue.status, 0) << queue.err;
  std::istringstream lines(queue.out);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_TRUE(header.ends_with(",priorityScore,latestOutreachKind,latestOutreachDate\r")) << header;
  EXPECT_TRUE(first.starts_with("p-0009-BREAST,")) << first;
  EXPECT_TRUE(first.ends_with(",scheduled,2027-01-15\r")) << first;
  EXPECT_TRUE(second.ends_with(",,\r")) << second;

  const Ran json = run({"queue", "--seed", "0", "--outreach-db", log, "--format", "json", "--limit", "1"});
  EXPECT_NE(json.out.find("\"latestOutreach\":{\"kind\":\"scheduled\",\"date\":\"2027-01-15\""), std::string::npos);
}

TEST_F(OutreachCliTest, ALogThatCannotBeReadExitsWithItsReason) {
  const std::string text = (folder / "notes.txt").string();
  { std::ofstream(text) << "not a database\n"; }
  const Ran ran = run({"outreach", "--db", text});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "tavrin-panel: " + text + ": the outreach log file is not a database\n");
  EXPECT_EQ(run({"queue", "--outreach-db", (folder / "missing.sqlite").string()}).status, 1);
  EXPECT_FALSE(parseArguments({"outreach"}).command);
  EXPECT_FALSE(parseArguments({"roster", "--db", log}).command);
}

}  // namespace
}  // namespace tavrin
