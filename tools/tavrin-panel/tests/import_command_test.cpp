// The import command: its arguments, what it prints and its exit status.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "import_command.h"
#include "tavrin/import/panel_store.h"

namespace tavrin {
namespace import_command_test {

namespace fs = std::filesystem;

// What one run of the command leaves behind. The two streams are kept apart so that a test can
// check that an error reaches err and leaves out empty.
struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the command in the test's own process. The command name goes in as the first argument,
// ahead of the ones a test gives, because runImportCommand is handed the whole list.
CommandRun runImport(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  std::vector<std::string> all = {"import"};
  all.insert(all.end(), args.begin(), args.end());
  const int status = runImportCommand(all, out, err);
  return {status, out.str(), err.str()};
}

class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tavrin-import-command-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of
    // this statement, so the text is on disk before a test passes the path on.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Only builds the name and creates nothing, so it also serves for a store that the command has
  // yet to make.
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

// One patient, one observation with a real date and one dated 30 February. The first two can be
// imported and the third has to be skipped, which gives the counts the summary test expects.
const std::string exportLines =
    R"({"resourceType":"Patient","id":"p1","name":[{"family":"Quill","given":["Ada"]}],"gender":"female"})"
    "\n"
    R"({"resourceType":"Observation","id":"o1","status":"final","code":{"coding":[{"system":"http://loinc.org","code":"8867-4"}]},"subject":{"reference":"Patient/p1"},"effectiveDateTime":"2024-03-02"})"
    "\n"
    R"({"resourceType":"Observation","id":"o2","subject":{"reference":"Patient/p1"},"effectiveDateTime":"2024-02-30"})"
    "\n";

TEST_F(ImportCommand, BadUsageExitsWithStatusTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"export.ndjson"}, "import needs --db PANEL"},
      {{"--db", path("panel.db")}, "import needs a file or folder to read"},
      {{"--db"}, "missing value for --db"},
      {{"--db", ""}, "--db takes the path of a panel store"},
      {{"--db", path("panel.db"), "--seed", "3", "x.ndjson"}, "unknown option '--seed' for import"},
  };
  for (const auto& [args, message] : cases) {
    const CommandRun run = runImport(args);
    EXPECT_EQ(run.status, 2) << message;
    // The message must be followed at once by the usage text, so a longer or differently ended
    // message fails too.
    EXPECT_NE(run.err.find("tavrin-panel: " + message + "\nusage: tavrin-panel import"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  const CommandRun help = runImport({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: tavrin-panel import --db PANEL")) << help.out;
}

TEST_F(ImportCommand, PrintsTheSummaryOfAnImport) {
  const std::string input = write("export.ndjson", exportLines);
  const CommandRun run = runImport({"--db", path("panel.db"), "--name", "North clinic", input});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with("Imported 1 patient and 2 resources from 1 file (")) << run.out;
  // Both ends of the range are the date of the one observation taken in. Had the skipped
  // 2024-02-30 been counted, the range would start earlier.
  EXPECT_NE(run.out.find("\n  Patient 1\n  Observation 1\nDates from 2024-03-02 to 2024-03-02\nSkipped 1 resource:\n  "
                         "export.ndjson line 3: Observation: effectiveDateTime \"2024-02-30\" is not a FHIR date\n"),
            std::string::npos)
      << run.out;
  // The summary gives counts and places in the file, but must not show a patient's name.
  EXPECT_EQ(run.out.find("Quill"), std::string::npos);
  const auto info = importer::readPanelInfo(path("panel.db"));
  ASSERT_TRUE(info.info) << info.error;
  EXPECT_EQ(info.info->name, "North clinic");
}

TEST_F(ImportCommand, NothingImportedExitsWithStatusOneAndSaysWhere) {
  const std::string good = write("export.ndjson", exportLines);
  ASSERT_EQ(runImport({"--db", path("panel.db"), good}).status, 0);
  const std::string cut = write("cut.json", "{\"resourceType\":\"Bundle\",\n\"entry\":[{\"resource\":{\"resou");
  // The good file goes in beside the cut one: a single broken file fails the whole import, and
  // nothing is printed as imported.
  CommandRun run = runImport({"--db", path("panel.db"), good, cut});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("tavrin-panel: cut.json is not complete JSON: it ends at line 2"), std::string::npos)
      << run.err;

  const std::string orphan = write("orphan.ndjson", exportLines.substr(exportLines.find('\n') + 1));
  run = runImport({"--db", path("panel.db"), orphan});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the export holds no patient that could be imported"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("orphan.ndjson line 1: Observation refers to a Patient that is not in the export"),
            std::string::npos)
      << run.err;
  // The error names the type referred to but must not repeat the patient's id.
  EXPECT_EQ(run.err.find("Patient/p1"), std::string::npos) << run.err;
  // The store still holds the first import.
  EXPECT_EQ(importer::readPanelInfo(path("panel.db")).info->name, "export.ndjson");

  // The arguments are well formed, so a store that cannot be created gives status 1 and not the 2
  // of bad usage. The missing parent folder is not made on the way.
  run = runImport({"--db", path("missing-folder/panel.db"), good});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("missing-folder/panel.db cannot be created"), std::string::npos) << run.err;
}

}  // namespace import_command_test
}  // namespace tavrin
