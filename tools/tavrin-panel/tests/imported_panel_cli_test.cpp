// queue, roster and row over a small imported panel whose verdicts can be
// worked out by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "measure_command.h"
#include "tavrin/import/panel_import.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Jane Doe: a screening mammogram on 2023-03-02, so the 2024 period is the
// last it counts for and the breast row is overdue from 2025-01-01. John Roe:
// a colonoscopy on 2019-06-01, which counts through 2028.
constexpr const char* exportText =
    R"({"resourceType":"Patient","id":"jane","identifier":[{"type":{"coding":[{"code":"MR"}]},"value":"MRN-1"}],)"
    R"("name":[{"family":"Doe","given":["Jane"]}],"gender":"female","birthDate":"1970-03-10",)"
    R"("extension":[{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex","valueCode":"248152002"}],)"
    R"("generalPractitioner":[{"display":"Dr. Ada Moss"}],"managingOrganization":{"display":"Family Medicine"}})"
    "\n"
    R"({"resourceType":"Observation","id":"mammo","status":"final",)"
    R"("category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"imaging"}]}],)"
    R"("code":{"coding":[{"system":"http://loinc.org","code":"24606-6","display":"MG Breast Screening"}]},)"
    R"("subject":{"reference":"Patient/jane"},"effectiveDateTime":"2023-03-02"})"
    "\n"
    R"({"resourceType":"Patient","id":"john","identifier":[{"value":"MRN-2"}],)"
    R"("name":[{"family":"Roe","given":["John"]}],"gender":"male","birthDate":"1961-08-20"})"
    "\n"
    R"({"resourceType":"Procedure","id":"colo","status":"completed",)"
    R"("code":{"coding":[{"system":"http://snomed.info/sct","code":"367535003"}]},)"
    R"("subject":{"reference":"Patient/john"},"performedDateTime":"2019-06-01"})"
    "\n";

// The result of one run. Status 2 stands for arguments the parser refused as well as for a 2 from
// the command itself.
struct ImportedRan {
  int status;
  std::string out;
  std::string err;
};

// Takes the arguments without a program name and goes through the parser first. When parsing
// fails, runCommand is not reached: the parser's message becomes err and the status is set to 2
// here, so tests can check refusals and failed runs in the same way.
ImportedRan runImported(std::vector<std::string> args) {
  const CliParse parsed = parseArguments(args);
  if (!parsed.command) return {2, "", parsed.error};
  std::ostringstream out, err;
  const int status = runCommand(*parsed.command, out, err);
  return {status, out.str(), err.str()};
}

// Imports the two patients once for the whole suite. The tests share the store and only query it,
// so they can run in any order; a test that changed it would affect the others.
class ImportedPanelCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/imported-cli-XXXXXX";
    folder = mkdtemp(pattern);
    const fs::path file = folder / "export.ndjson";
    { std::ofstream(file) << exportText; }
    store = (folder / "panel.db").string();
    // The braces above close the stream, so the export is fully written before the importer opens
    // it.
    const importer::ImportOutcome outcome = importer::importExport(store, {file.string()});
    ASSERT_TRUE(outcome.imported) << outcome.error;
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }
  // Static because the suite's set-up runs without a test object, and inline so that the
  // definition can stand in the class.
  static inline fs::path folder;
  static inline std::string store;
};

TEST_F(ImportedPanelCliTest, QueueShowsTheGapsWithTheirDatesAndSource) {
  // The fixed day keeps statuses, ages and day counts the same whenever the test is run.
  const ImportedRan ran =
      runImported({"queue", "--db", store, "--as-of", "2026-05-14", "--status", "all", "--format", "json"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const auto rows = nlohmann::json::parse(ran.out);
  // Two patients, four measures each, the most overdue first: Jane has never
  // had a cervical test (due since the year she turned 24), nor a colorectal
  // one (since the year she turned 46), and her mammogram counted last for 2024.
  ASSERT_EQ(rows.size(), 8u);
  // Jane was born in 1970, so the two start years are 1970 + 24 = 1994 and 1970 + 46 = 2016. Both
  // lie before the breast row's 2025, which puts that row third.
  EXPECT_EQ(rows[0]["id"], "jane-CERVICAL");
  EXPECT_EQ(rows[0]["dueBy"], "1994-01-01");
  EXPECT_EQ(rows[1]["id"], "jane-CRC");
  EXPECT_EQ(rows[1]["dueBy"], "2016-01-01");
  const auto& first = rows[2];
  EXPECT_EQ(first["id"], "jane-BREAST");
  EXPECT_EQ(first["status"], "overdue");
  EXPECT_EQ(first["lastEvidenceOn"], "2023-03-02");
  EXPECT_EQ(first["dueBy"], "2025-01-01");
  // From 2025-01-01 to 2026-01-01 is 365 days, and from there to 2026-05-14 another 133 (31 + 28 +
  // 31 + 30 + 13), which makes 498.
  EXPECT_EQ(first["daysOverdue"], 498);
  EXPECT_EQ(first["mrn"], "MRN-1");
  // The evidence leads back to the export: the mammogram is the second line of the file, counted
  // from 1.
  EXPECT_NE(first["evidence"].get<std::string>().find("LOINC 24606-6, file export.ndjson line 2"), std::string::npos)
      << first["evidence"];
  // John's row is looked up by id, as its place in the order is not what is tested. The flag makes
  // the test fail if the row is missing, where the loop alone would pass without checking
  // anything.
  bool johnSatisfied = false;
  for (const auto& row : rows)
    if (row["id"] == "john-CRC") {
      EXPECT_EQ(row["status"], "satisfied");
      EXPECT_EQ(row["lastEvidenceOn"], "2019-06-01");
      johnSatisfied = true;
    }
  EXPECT_TRUE(johnSatisfied);
}

// A woman recorded by gender alone: the breast measure leaves her out, the
// worklist works her row, and both outputs say why.
TEST(ImportedPanelCli, AWomanWithoutTheSexExtensionIsCountedApart) {
  char pattern[] = "/tmp/imported-cli-XXXXXX";
  // This test uses a folder and store of its own, since adding Eve to the shared panel would
  // change the row counts the other tests expect.
  const fs::path folder = mkdtemp(pattern);
  const fs::path file = folder / "export.ndjson";
  // Eve has a gender but no extension at all. She is 56 in 2026 and her visit lies inside the 2026
  // period that the measure is run for.
  std::ofstream(file) << R"({"resourceType":"Patient","id":"eve","gender":"female","birthDate":"1970-03-10"})"
                         "\n"
                      << R"({"resourceType":"Encounter","id":"visit","status":"finished","class":{"code":"AMB"},)"
                         R"("type":[{"coding":[{"system":"http://snomed.info/sct","code":"185463005"}]}],)"
                         R"("subject":{"reference":"Patient/eve"},"period":{"start":"2026-04-01","end":"2026-04-01"}})"
                         "\n";
  const std::string db = (folder / "panel.db").string();
  ASSERT_TRUE(importer::importExport(db, {file.string()}).imported);
  std::ostringstream out, err;
  // The measure command is called directly with its own argument list, not through the parser that
  // runImported uses.
  ASSERT_EQ(runMeasureCommand({"measure", "--db", db, "--measure", "breast", "--period", "2026"}, out, err), 0)
      << err.str();
  const ImportedRan measure{0, out.str(), err.str()};
  EXPECT_NE(measure.out.find("1 patient has no sex extension: the breast and cervical measures leave them out; the "
                             "worklist uses their recorded gender."),
            std::string::npos)
      << measure.out;
  // Eve is the only patient in the store, so leaving her out empties the population.
  EXPECT_NE(measure.out.find("No patient is in the initial population."), std::string::npos) << measure.out;
  // The row id comes before the options here and after them in RowAndRosterReadTheRecord; both
  // orders have to parse.
  const ImportedRan row = runImported({"row", "eve-BREAST", "--db", db, "--as-of", "2026-05-14", "--format", "json"});
  ASSERT_EQ(row.status, 0) << row.err;
  EXPECT_NE(row.out.find("No US Core sex extension: the measure leaves this patient out; the worklist uses the "
                         "recorded gender (female)"),
            std::string::npos)
      << row.out;
  // The same patient the measure left out still has an open gap in the worklist, because that goes
  // by her recorded gender.
  EXPECT_NE(row.out.find("overdue"), std::string::npos) << row.out;
  fs::remove_all(folder);
}

TEST_F(ImportedPanelCliTest, QueueFiltersLikeTheSeedsQueue) {
  struct Case {
    std::vector<std::string> filter;
    std::vector<std::string> ids;
  };
  // A name is found as "Jane Doe" and as "doe, jane", so neither word order nor case matters, and
  // an MRN works as well. A search that matches nobody is a success with an empty list, not an
  // error.
  const Case cases[] = {
      {{"--status", "overdue"}, {"jane-CERVICAL", "jane-CRC", "jane-BREAST"}},
      {{"--status", "satisfied", "--site", "CRC"}, {"john-CRC"}},
      {{"--status", "all", "--search", "Jane Doe", "--site", "BREAST"}, {"jane-BREAST"}},
      {{"--status", "all", "--search", "doe, jane", "--site", "BREAST"}, {"jane-BREAST"}},
      {{"--status", "all", "--search", "MRN-2", "--site", "CRC"}, {"john-CRC"}},
      {{"--status", "all", "--search", "nobody"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"queue", "--db", store, "--as-of", "2026-05-14", "--format", "json"};
    args.insert(args.end(), c.filter.begin(), c.filter.end());
    const ImportedRan ran = runImported(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::vector<std::string> ids;
    for (const auto& row : nlohmann::json::parse(ran.out)) ids.push_back(row["id"]);
    // The ids are compared as a list, so the order counts too: the overdue case expects the
    // longest overdue first. The last filter value tells a failing case apart.
    EXPECT_EQ(ids, c.ids) << c.filter.back();
  }
}

TEST_F(ImportedPanelCliTest, RowAndRosterReadTheRecord) {
  const ImportedRan row =
      runImported({"row", "--db", store, "--as-of", "2026-05-14", "--format", "json", "jane-BREAST"});
  ASSERT_EQ(row.status, 0) << row.err;
  std::map<std::string, nlohmann::json> value;
  // The output is a flat list of group, field and value. Keying it by "group.field" lets the
  // checks below ignore its order, and a field that is missing reads as null and fails its
  // comparison.
  for (const auto& d : nlohmann::json::parse(row.out))
    value[d["group"].get<std::string>() + "." + d["field"].get<std::string>()] = d["value"];
  EXPECT_EQ(value["patient.name"], "Doe, Jane");
  EXPECT_EQ(value["patient.pcp"], "Dr. Ada Moss");
  EXPECT_EQ(value["patient.source"], "file export.ndjson line 1");
  EXPECT_EQ(value["row.status"], "overdue");
  // The 2023 mammogram counts for periods up to 2024, so it does not put Jane in the numerator on
  // a day in 2026. The value is compared as text, not as a JSON boolean.
  EXPECT_EQ(value["measure.numerator"], "false");

  // The arguments parse, but the panel has no such row, so this is a failed lookup with status 1
  // and not a usage error.
  EXPECT_EQ(runImported({"row", "--db", store, "jane-PROSTATE"}).status, 1);

  const ImportedRan roster = runImported({"roster", "--db", store, "--as-of", "2026-05-14", "--format", "csv"});
  ASSERT_EQ(roster.status, 0) << roster.err;
  // John was born on 1961-08-20 and has not had his 2026 birthday by 14 May, so he is 64; Jane's
  // was in March, so she is 56. Names hold a comma and are therefore quoted, and John's missing
  // department and doctor stay as empty fields.
  EXPECT_EQ(roster.out,
            "patientId,name,mrn,age,dept,pcp\r\n"
            "jane,\"Doe, Jane\",MRN-1,56,Family Medicine,Dr. Ada Moss\r\n"
            "john,\"Roe, John\",MRN-2,64,,\r\n");
}

TEST_F(ImportedPanelCliTest, RefusesWhatItCannotRead) {
  // Status 2 is for arguments that cannot stand: a day that does not exist, a store together with
  // a seed, and an as-of day without a store.
  EXPECT_EQ(runImported({"queue", "--db", store, "--as-of", "2026-02-30"}).status, 2);
  EXPECT_EQ(runImported({"queue", "--db", store, "--seed", "4"}).status, 2);
  EXPECT_EQ(runImported({"queue", "--as-of", "2026-05-14"}).status, 2);
  // From here on the arguments are fine and a file is at fault, so the status is 1 and the message
  // has to name that file.
  const ImportedRan missing = runImported({"queue", "--db", (folder / "none.db").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("none.db"), std::string::npos) << missing.err;
  const std::string badSets = (folder / "sets.json").string();
  { std::ofstream(badSets) << "{\"resourceType\":\"Bundle\""; }
  // The store itself is readable. The cut-off value set file alone must stop the run, with no
  // fallback to other sets.
  const ImportedRan sets = runImported({"queue", "--db", store, "--valuesets", badSets});
  EXPECT_EQ(sets.status, 1);
  EXPECT_NE(sets.err.find("sets.json"), std::string::npos) << sets.err;
}

}  // namespace
}  // namespace tavrin
