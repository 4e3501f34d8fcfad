// An import into a new panel on a thread of its own: the panel lands whole or
// not at all, its progress only grows, and a cancel leaves nothing behind.
#include <gtest/gtest.h>

#include "full_disk.h"
#include "panel_fixture.h"
#include "panels/panel_import_job.h"
#include "panels/panel_library.h"

namespace tavrin::desktop {
namespace {

using namespace panel_testing;

constexpr const char* newId = "00000000000000a1";

class PanelImportJobTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(library.prepare(), ""); }
  // The job's state once it has ended.
  ImportStatus ended(PanelImportJob& job) {
    ImportStatus status;
    EXPECT_TRUE(pollUntil([&] {
      status = job.status();
      return status.state != ImportState::running;
    }));
    return status;
  }
  DataFolder data;
  PanelLibrary library{data / "panels"};
};

TEST_F(PanelImportJobTest, ASmallExportBecomesAPanel) {
  fs::create_directory(data / "export");
  writeText(data / "export" / "Patient.ndjson", exportNdjson(4, 3));
  writeText(data / "export" / "Claim.ndjson",
            R"({"resourceType":"Claim","id":"c1","status":"active","patient":{"reference":"Patient/p0"}})"
            "\n");
  writeText(data / "export" / "notes.txt", "not read");

  PanelImportJob job(library, newId, {(data / "export").string()});
  const ImportStatus status = ended(job);
  ASSERT_EQ(status.state, ImportState::done) << status.error;
  EXPECT_EQ(status.panelId, newId);
  ASSERT_TRUE(status.summary);
  EXPECT_EQ(status.summary->patients, 4u);
  EXPECT_EQ(status.summary->resources, 16u);
  ASSERT_EQ(status.summary->otherTypes.size(), 1u);
  EXPECT_EQ(status.summary->otherTypes[0].type, "Claim");
  EXPECT_EQ(status.files, (std::vector<std::string>{"export/Claim.ndjson", "export/Patient.ndjson"}));
  EXPECT_EQ(status.progress.bytesRead, status.progress.bytesTotal);
  EXPECT_EQ(status.progress.patients, 4u);
  EXPECT_FALSE(job.cancel());  // nothing left to cancel

  EXPECT_EQ(filesIn(library.folder()), std::vector<std::string>{std::string(newId) + ".tvpa"});
  EXPECT_EQ(modeOf(library.storePath(newId)), 0600u);
  const PanelLibrary::Listing listing = library.list();
  ASSERT_EQ(listing.panels.size(), 1u);
  EXPECT_EQ(listing.panels[0].info->name, "export");
  EXPECT_EQ(listing.panels[0].info->patients, 4u);
}

TEST_F(PanelImportJobTest, ACancelHalfWayLeavesNoFileAndTheListAsItWas) {
  writeText(data / "small.ndjson", exportNdjson(2, 1));
  {
    PanelImportJob first(library, "00000000000000b2", {(data / "small.ndjson").string()});
    ASSERT_EQ(ended(first).state, ImportState::done);
  }
  const std::vector<std::string> before = filesIn(library.folder());
  // About 120,000 resources (half a second): progress is reported every 4,096.
  writeText(data / "large.ndjson", exportNdjson(4000, 29));

  PanelImportJob job(library, newId, {(data / "large.ndjson").string()});
  std::vector<importer::ImportProgress> seen;
  ASSERT_TRUE(pollUntil([&] {
    const ImportStatus status = job.status();
    if (status.state != ImportState::running) return true;
    if (status.progress.resources > 0) seen.push_back(status.progress);
    return seen.size() >= 2 && seen.back().resources > seen.front().resources;
  }));
  ASSERT_GE(seen.size(), 2u) << "the import ended before it was seen running";
  EXPECT_TRUE(job.cancel());
  const ImportStatus status = ended(job);
  EXPECT_EQ(status.state, ImportState::cancelled);
  EXPECT_FALSE(status.summary);
  EXPECT_EQ(status.panelId, "");

  // Progress only grows, toward a total that stays.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].bytesRead, seen[i - 1].bytesRead);
    EXPECT_GE(seen[i].resources, seen[i - 1].resources);
    EXPECT_GE(seen[i].patients, seen[i - 1].patients);
    EXPECT_EQ(seen[i].bytesTotal, fs::file_size(data / "large.ndjson"));
  }
  EXPECT_LT(seen.back().resources, 120000u);
  EXPECT_EQ(filesIn(library.folder()), before);
  ASSERT_EQ(library.list().panels.size(), 1u);
  EXPECT_EQ(library.list().panels[0].id, "00000000000000b2");
}

TEST_F(PanelImportJobTest, AFailedImportLeavesNothingAndNamesFilesOnly) {
  writeText(data / "notes.json", "shopping list\n");
  writeText(data / "good.ndjson", exportNdjson(1, 1));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{(data / "good.ndjson").string(), (data / "notes.json").string()}, "notes.json is not JSON"},
      {{(data / "missing.ndjson").string()}, "missing.ndjson cannot be read: No such file or directory"},
  };
  for (const auto& [inputs, error] : cases) {
    PanelImportJob job(library, newId, inputs);
    const ImportStatus status = ended(job);
    EXPECT_EQ(status.state, ImportState::failed);
    EXPECT_TRUE(status.error.starts_with(error)) << status.error;
    EXPECT_EQ(status.error.find(data.path().string()), std::string::npos) << status.error;
    EXPECT_TRUE(namesIn(library.folder()).empty());
  }
}

// The disk fills up as the committed panel moves from the log into the file:
// the job reports the failure, lands no panel that is only in a log it would
// leave behind, and leaves nothing in the folder.
TEST_F(PanelImportJobTest, ADiskFullAtTheCheckpointLandsNoPanel) {
  writeText(data / "good.ndjson", exportNdjson(20, 3));
  ImportStatus status;
  {
    importer::testing::FullDiskAtCheckpoint full;
    PanelImportJob job(library, newId, {(data / "good.ndjson").string()});
    status = ended(job);
    EXPECT_TRUE(importer::testing::FullDiskAtCheckpoint::refused());
  }
  EXPECT_EQ(status.state, ImportState::failed);
  EXPECT_EQ(status.error, "the new panel's store: the disk is full; nothing was imported");
  EXPECT_TRUE(namesIn(library.folder()).empty());
  EXPECT_TRUE(library.list().panels.empty());
}

// Leaving while an import runs cancels it: nothing is left in the folder.
TEST_F(PanelImportJobTest, AJobEndedWhileRunningLeavesNothing) {
  writeText(data / "large.ndjson", exportNdjson(4000, 29));
  {
    PanelImportJob job(library, newId, {(data / "large.ndjson").string()});
    ASSERT_TRUE(pollUntil([&] { return job.status().progress.resources > 0; }));
    ASSERT_EQ(job.status().state, ImportState::running);
  }
  EXPECT_TRUE(namesIn(library.folder()).empty());
}

}  // namespace
}  // namespace tavrin::desktop
