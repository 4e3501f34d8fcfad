// The host's outreach commands below the bridge: arguments checked, rows
// checked against the seed's panel, the log's state in every answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "outreach/outreach_service.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class OutreachServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/outreach-service-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(OutreachServiceTest, RecordsAStepAndAnswersWithTheRowsAndThePanelsState) {
  OutreachService service(folder / "outreach.sqlite");
  // p-0009-BREAST is the first row of seed 0's queue.
  const auto recorded =
      service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "scheduled"}, {"date", "2027-01-15"}});
  ASSERT_TRUE(recorded.ok) << recorded.value;
  EXPECT_EQ(recorded.value["kind"], "scheduled");
  EXPECT_EQ(recorded.value["note"], "");
  EXPECT_TRUE(recorded.value["recordedAt"].get<std::string>().ends_with("Z"));

  const auto row = service.forRow({{"seed", 0}, {"rowId", "p-0009-BREAST"}});
  ASSERT_TRUE(row.ok);
  EXPECT_EQ(row.value["available"], true);
  ASSERT_EQ(row.value["events"].size(), 1u);
  EXPECT_EQ(row.value["events"][0]["date"], "2027-01-15");
  const auto panel = service.forPanel({{"seed", 0}});
  ASSERT_EQ(panel.value["latest"].size(), 1u);
  EXPECT_EQ(panel.value["latest"][0]["rowId"], "p-0009-BREAST");
  EXPECT_TRUE(service.forPanel({{"seed", 1}}).value["latest"].empty());

  const auto csv = service.exportCsv();
  ASSERT_TRUE(csv.ok);
  EXPECT_TRUE(csv.value.get<std::string>().starts_with("id,recordedAt,seed,rowId,kind,date,note\r\n1,"));
}

TEST_F(OutreachServiceTest, RefusesBadArgumentsWithoutWriting) {
  OutreachService service(folder / "outreach.sqlite");
  const std::pair<Json, std::string> cases[] = {
      {{{"rowId", "p-0009-BREAST"}, {"kind", "note"}}, "seed must be a whole number from 0 to 1000000000"},
      {{{"seed", "0"}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}}, "seed must be a whole number"},
      {{{"seed", 0}, {"rowId", 9}, {"kind", "note"}}, "rowId must be a text"},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}}, "kind must be a text"},
      {{{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", 5}}, "note must be a text"},
      {{{"seed", 0}, {"rowId", "p-0009-LUNG"}, {"kind", "note"}}, "the panel of seed 0 has no row 'p-0009-LUNG'"},
      {{{"seed", 0.5}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}}, "the seed must be a whole number"},
  };
  for (const auto& [args, error] : cases) {
    const auto reply = service.record(args);
    EXPECT_FALSE(reply.ok) << args;
    EXPECT_TRUE(reply.value.get<std::string>().starts_with(error)) << args << " → " << reply.value;
  }
  EXPECT_TRUE(service.forRow({{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"].empty());
}

TEST_F(OutreachServiceTest, AnUnusableFileLeavesTheLogUnavailableAndUntouched) {
  const fs::path file = folder / "outreach.sqlite";
  { std::ofstream(file) << "a text file where the log should be\n"; }
  OutreachService service(file);
  const auto panel = service.forPanel({{"seed", 0}});
  ASSERT_TRUE(panel.ok);
  EXPECT_EQ(panel.value, Json({{"available", false}, {"reason", "the outreach log file is not a database"}}));
  const auto recorded = service.record({{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}});
  EXPECT_FALSE(recorded.ok);
  EXPECT_EQ(recorded.value, "the outreach log is unavailable: the outreach log file is not a database");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a text file where the log should be\n");
}

}  // namespace
}  // namespace tavrin::desktop
