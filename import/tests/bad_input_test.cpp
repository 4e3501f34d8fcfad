// Bad input: a bad resource is skipped and reported with its file and line,
// a file that cannot be read as an export refuses the whole import, and a
// refused import leaves the store as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "import_fixture.h"
#include "synthetic_export.h"

namespace tavrin::importer::testing {
namespace {

// Writes small exports into a temporary folder, runs importExport on them and checks what the
// outcome reports and what the store then holds. The first tests cover input that is imported with
// notes, in the outcome's rejected, warnings and duplicates lists; the later ones cover input that
// refuses the whole import. For a refusal over an existing store, importPrevious fills the store
// and keeps a text copy of it, and expectUnchanged loads the store again afterwards and compares.
// Observations built from observationStart belong to patient p1, so a file needs patientLine too
// unless the missing patient is the point.
const std::string patientLine = R"({"resourceType":"Patient","id":"p1"})";
// Ends in a comma inside an open object: what is appended must add at least one member and the
// closing brace.
const std::string observationStart = R"({"resourceType":"Observation","subject":{"reference":"Patient/p1"},)";

TEST(BadInput, EachBadResourceIsSkippedWithItsFileAndLine) {
  struct Case {
    std::string line;
    std::string message;  // what the report says, after "file line N: "
  };
  // The order matters: case i is written on line i + 2 and must come back as problem i, so the
  // Procedure, which is reported late, has to stay last. There are 20 cases, exactly as many
  // problems as the report keeps in full; one more would fail the size check on rejected.first
  // below. Messages ending in "not JSON: " leave the parser's own detail open, since only the
  // start is compared.
  const std::vector<Case> cases = {
      {R"({"id":"x1","status":"final"})", "no resourceType"},
      {R"([1, 2])", "not a JSON object"},
      {R"({"resourceType":"Observation","id":"o2","status":"final")", "not JSON: "},
      {R"({"resourceType":"Observation","id":"o3","status":"fin)", "not JSON: "},
      {R"({"resourceType":"Observation","subject":{"reference":"Patient/p1"}})", "Observation has no id"},
      {observationStart + R"("id":"o5","effectiveDateTime":"2024-13-01"})",
       R"(Observation: effectiveDateTime "2024-13-01" is not a FHIR date)"},
      {R"({"resourceType":"Condition","id":"c6","subject":{"reference":"Patient/p1"},"onsetPeriod":{"start":"2020-01-01T10:00"}})",
       R"(Condition: onsetPeriod.start "2020-01-01T10:00" is not a FHIR date)"},
      {observationStart + R"("id":"o7","valueDateTime":"yesterday"})",
       R"(Observation: valueDateTime "yesterday" is not a FHIR date)"},
      {R"({"resourceType":"Patient","id":"p8","birthDate":"1990-02-30"})",
       "Patient: birthDate is not a FHIR date (YYYY, YYYY-MM or YYYY-MM-DD)"},
      {R"({"resourceType":"Observation","id":"o9","status":"final"})", "Observation has no subject"},
      {R"({"resourceType":"Coverage","id":"v10","subject":{"reference":"Patient/p1"}})", "Coverage has no beneficiary"},
      {R"({"resourceType":"Observation","id":"o11","subject":{"reference":"Group/g1"}})",
       R"(Observation: subject is not a Patient reference)"},
      {R"({"resourceType":"Observation","id":"o12","subject":{"reference":"Patient/p1"}} {"a":1})", "not JSON: "},
      {"hello", "not JSON: "},
      {R"({"resourceType":"Patient","id":")" + std::string(65, 'i') + R"("})",
       "Patient: the id is longer than 64 characters"},
      {R"({"resourceType":"Patient","id":"p16","birthDate":"9999-12-31"})",
       "Patient: birthDate is after the day of the import"},
      // Control codes in a value are escaped, and a long value cut short.
      {observationStart + R"("id":"o19","effectiveDateTime":"\u001b[2J\u009b0m"})",
       R"(Observation: effectiveDateTime "\u001B[2J\u009B0m" is not a FHIR date)"},
      {observationStart + R"("id":"o20","effectiveDateTime":")" + std::string(50, '7') + R"("})",
       "Observation: effectiveDateTime \"" + std::string(40, '7') + "\u2026\" is not a FHIR date"},
      // A reference may carry an identifier: it is never repeated.
      {R"({"resourceType":"Observation","id":"o21","subject":{"reference":"Patient?identifier=MRN-SECRET"}})",
       "Observation: subject is not a Patient reference"},
      // Found once every file is read, so reported after the others.
      {R"({"resourceType":"Procedure","id":"r14","subject":{"reference":"Patient/nobody"}})",
       "Procedure refers to a Patient that is not in the export"},
  };
  TempFolder folder;
  // The good patient comes first so that each Observation fails for its own fault, not for want of
  // p1, and so that the file counts as NDJSON: a first line that is not a JSON object would refuse
  // the whole file.
  std::string text = patientLine + "\n";
  for (const Case& c : cases) text += c.line + "\n";
  text += observationStart + R"("id":"good","status":"final"})";  // the last line, without its newline
  writeFile(folder / "export.ndjson", text);

  const ImportOutcome outcome = importExport(folder / "panel.db", {folder / "export.ndjson"});
  ASSERT_TRUE(outcome.imported) << outcome.error;
  const ProblemList& rejected = outcome.summary.rejected;
  EXPECT_EQ(rejected.count, cases.size());
  ASSERT_EQ(rejected.first.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ImportProblem& problem = rejected.first[i];
    EXPECT_EQ(problem.file, "export.ndjson");
    EXPECT_EQ(problem.line, i + 2) << problem.message;
    EXPECT_EQ(problem.entry, 0u);
    EXPECT_TRUE(problem.message.starts_with(cases[i].message)) << "line " << i + 2 << ": " << problem.message;
  }
  // What a terminal is shown names no patient and carries no control code.
  const std::string printed = importSummaryText(outcome.summary);
  for (const std::string& hidden :
       std::vector<std::string>{"MRN-SECRET", "nobody", "p8", "p16", std::string(65, 'i'), "\x1b", "\xc2\x9b"})
    EXPECT_EQ(printed.find(hidden), std::string::npos) << hidden;
  const PanelLoad load = loadPanel(folder / "panel.db");
  ASSERT_TRUE(load.panel);
  ASSERT_EQ(load.panel->patients.size(), 1u);
  ASSERT_EQ(load.panel->patients[0].facts.size(), 1u);
  EXPECT_EQ(load.panel->patients[0].facts[0].id, "good");
  // The patient p1 and the Observation "good"; skipped resources are not counted.
  EXPECT_EQ(outcome.summary.resources, 2u);
}

TEST(BadInput, BadEntriesOfABundleNameTheirEntry) {
  TempFolder folder;
  writeFile(folder / "bundle.json", std::string(R"({"resourceType":"Bundle","type":"searchset","entry":[)") + "\n" +
                                        R"({"resource":)" + patientLine + "},\n" + R"({"fullUrl":"urn:uuid:x"},)" +
                                        "\n" + R"({"resource":{"resourceType":"Observation","id":"o1"}},)" + "\n" +
                                        R"({"resource":"text"}]})");
  const ImportOutcome outcome = importExport(folder / "panel.db", {folder / "bundle.json"});
  ASSERT_TRUE(outcome.imported) << outcome.error;
  EXPECT_EQ(problemTexts(outcome.summary.rejected),
            (std::vector<std::string>{"bundle.json line 3 entry 2: the entry has no resource",
                                      "bundle.json line 4 entry 3: Observation has no subject",
                                      "bundle.json line 5 entry 4: the entry's resource is not a JSON object"}));
}

TEST(BadInput, TheFirstTwentyProblemsAndTheCountOfTheRest) {
  TempFolder folder;
  std::string text = patientLine + "\n";
  for (int i = 0; i < 25; ++i) text += R"({"resourceType":"Observation","id":"o)" + std::to_string(i) + "\"}\n";
  writeFile(folder / "export.ndjson", text);
  const ImportOutcome outcome = importExport(folder / "panel.db", {folder / "export.ndjson"});
  ASSERT_TRUE(outcome.imported);
  EXPECT_EQ(outcome.summary.rejected.count, 25u);
  ASSERT_EQ(outcome.summary.rejected.first.size(), ProblemList::kept);
  EXPECT_EQ(outcome.summary.rejected.first.back().line, 21u);
  const std::string summary = importSummaryText(outcome.summary);
  EXPECT_NE(summary.find("Skipped 25 resources:\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("export.ndjson line 21: Observation has no subject\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\n\u2026and 5 more\n"), std::string::npos) << summary;
}

TEST(BadInput, CodingsInUnknownSystemsAreKeptWithAWarning) {
  TempFolder folder;
  const auto coded = [](const std::string& id, const std::string& system) {
    return observationStart + R"("id":")" + id + R"(","code":{"coding":[{"system":")" + system +
           R"(","code":"X1"}]}})"
           "\n";
  };
  writeFile(folder / "export.ndjson",
            patientLine + "\n" + coded("local", "local-codes") + coded("unknown", "http://codes.example.org/cs") +
                coded("loinc", "http://loinc.org") + coded("oid", "urn:oid:2.16.840.1.113883.6.238") +
                coded("hl7", "http://terminology.hl7.org/CodeSystem/v3-ActCode") + observationStart +
                R"("id":"none","code":{"coding":[{"code":"X2"}]}})"
                "\n");
  const ImportOutcome outcome = importExport(folder / "panel.db", {folder / "export.ndjson"});
  ASSERT_TRUE(outcome.imported);
  EXPECT_EQ(
      problemTexts(outcome.summary.warnings),
      (std::vector<std::string>{
          R"(export.ndjson line 2: Observation: code system "local-codes" is not a known one (kept))",
          R"(export.ndjson line 3: Observation: code system "http://codes.example.org/cs" is not a known one (kept))",
          "export.ndjson line 7: Observation: a coding has no code system (kept)"}));
  EXPECT_EQ(outcome.summary.resources, 7u);
  EXPECT_EQ(outcome.summary.rejected.count, 0u);
}

TEST(BadInput, AResourceMetTwiceKeepsTheLaterOne) {
  TempFolder folder;
  writeFile(folder / "a.ndjson", R"({"resourceType":"Patient","id":"p1","name":[{"family":"Before"}]})"
                                 "\n" +
                                     observationStart +
                                     R"("id":"o1","status":"preliminary"})"
                                     "\n" +
                                     R"({"resourceType":"Condition","id":"o1","subject":{"reference":"Patient/p1"}})"
                                     "\n");
  writeFile(folder / "b.ndjson", observationStart +
                                     R"("id":"o1","status":"final"})"
                                     "\n" +
                                     R"({"resourceType":"Patient","id":"p1","name":[{"family":"After"}]})"
                                     "\n");
  const ImportOutcome outcome = importExport(folder / "panel.db", {folder / "a.ndjson", folder / "b.ndjson"});
  ASSERT_TRUE(outcome.imported) << outcome.error;
  // A duplicate is the same type and the same id, so the Condition o1 is not one of the
  // Observation o1. The Patient is expected first although b.ndjson has it after the Observation:
  // this list is not in reading order.
  EXPECT_EQ(problemTexts(outcome.summary.duplicates),
            (std::vector<std::string>{"b.ndjson line 2: Patient also at a.ndjson line 1; the later one is kept",
                                      "b.ndjson line 1: Observation also at a.ndjson line 2; the later one is kept"}));
  // Five resources were read and two of them replaced earlier ones, which leaves the patient, the
  // Condition and the Observation.
  EXPECT_EQ(outcome.summary.resources, 3u);
  const PanelLoad load = loadPanel(folder / "panel.db");
  ASSERT_TRUE(load.panel);
  ASSERT_EQ(load.panel->patients.size(), 1u);
  EXPECT_EQ(load.panel->patients[0].family, "After");
  ASSERT_EQ(load.panel->patients[0].facts.size(), 2u);
  // The Condition with the same id is another resource; the Observation read last comes last.
  EXPECT_EQ(load.panel->patients[0].facts[0].type, record::ResourceType::Condition);
  EXPECT_EQ(load.panel->patients[0].facts[1].status, "final");
  // Files are numbered from 0 in the order they were given, so 1 is b.ndjson: the source moves to
  // the later copy along with the content.
  EXPECT_EQ(load.panel->patients[0].facts[1].source.file, 1u);
}

// A store holding the small export, and what loading it gives, to compare
// with after a refused import.
struct PreviousStore {
  std::string path;
  // One line for each patient, followed by one for each of its facts, in the order loadPanel gives
  // them, so a changed order shows as well as a changed value.
  std::string panel;
  // Compared apart from the text, because importing the same resources again could leave the text
  // alike.
  std::string importedAt;
};

// The file name previous.ndjson becomes the panel's name, which expectUnchanged checks. The check
// here is an EXPECT because gtest's ASSERT macros return without a value and so do not compile in
// a function that returns one.
PreviousStore importPrevious(const TempFolder& folder) {
  writeFile(folder / "previous.ndjson", asNdjson(smallExport()));
  const std::string path = folder / "panel.db";
  EXPECT_TRUE(importExport(path, {folder / "previous.ndjson"}).imported);
  const PanelLoad load = loadPanel(path);
  std::string text;
  for (const auto& p : load.panel->patients) {
    text += patientText(p) + "\n";
    for (const auto& f : p.facts) text += factText(f) + "\n";
  }
  return {path, text, readPanelInfo(path).info->importedAt};
}

// Builds the text with the same loops as importPrevious; a change to one has to be made to the
// other, or every comparison fails.
void expectUnchanged(const PreviousStore& previous) {
  const PanelLoad load = loadPanel(previous.path);
  ASSERT_TRUE(load.panel) << load.error;
  std::string text;
  for (const auto& p : load.panel->patients) {
    text += patientText(p) + "\n";
    for (const auto& f : p.facts) text += factText(f) + "\n";
  }
  EXPECT_EQ(text, previous.panel);
  const PanelInfoRead info = readPanelInfo(previous.path);
  ASSERT_TRUE(info.info);
  EXPECT_EQ(info.info->importedAt, previous.importedAt);
  EXPECT_EQ(info.info->name, "previous.ndjson");
  EXPECT_EQ(info.info->patients, 2u);
}

TEST(BadInput, AFileThatIsNotAnExportRefusesTheImportAndChangesNothing) {
  struct Case {
    std::string name;
    // The single byte \x01 is the mark for no file: the loop then writes nothing. The empty-folder
    // case is told apart by its name instead, and its content is not used.
    std::string content;  // none: the file does not exist
    std::string error;    // a part of the message
  };
  const auto resources = smallExport();
  const std::string bundle = asBundle({resources[0], resources[2]});
  const std::string cut = bundle.substr(0, bundle.size() * 2 / 3);
  const auto cutLines = std::count(cut.begin(), cut.end(), '\n') + 1;
  const std::vector<Case> cases = {
      {"missing.ndjson", "\x01", "missing.ndjson cannot be read: No such file or directory"},
      {"text.json", "hello\nworld\n", "text.json is not JSON or NDJSON (line 1: not JSON: "},
      {"array.json", "[1, 2]\n", "array.json is not JSON or NDJSON (line 1: not a JSON object)"},
      {"cut.json", cut, "cut.json is not complete JSON: it ends at line " + std::to_string(cutLines)},
      {"broken.json",
       "{\n\"resourceType\": \"Bundle\",\n\"entry\": [ {\"resource\": {\"resourceType\": \"Patient\",, }}]}",
       "broken.json is not valid JSON at line 3"},
      {"empty-bundle.json", R"({"resourceType":"Bundle","type":"collection"})",
       "empty-bundle.json is a Bundle without an entry array"},
      {"no-type.json", "{\n  \"id\": \"x\"\n}\n", "no-type.json is neither a FHIR Bundle nor a FHIR resource"},
      {"no-patient.ndjson",
       observationStart + R"("id":"o1"})"
                          "\n",
       "the export holds no patient that could be imported"},
      {"empty-folder", "", "the folder " + std::string("$FOLDER/empty-folder holds no .json or .ndjson file")},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const PreviousStore previous = importPrevious(folder);
    const std::string input = folder / c.name;
    if (c.name == "empty-folder") {
      fs::create_directory(input);
    } else if (c.content != "\x01") {
      writeFile(input, c.content);
    }
    // A good file first, unless the case is an export without patients: what
    // it held is not kept either.
    std::vector<std::string> inputs = {input};
    // The good file holds p2 and its Observation. With it the no-patient case would have a patient
    // and no longer test what it is named for.
    if (c.name != "no-patient.ndjson") {
      writeFile(folder / "good.ndjson", asNdjson({resources[1], resources[3]}));
      inputs.insert(inputs.begin(), folder / "good.ndjson");
    }
    const ImportOutcome outcome = importExport(previous.path, inputs);
    EXPECT_FALSE(outcome.imported) << c.name;
    std::string expected = c.error;
    // The folder is made anew for each case, after the table is built, so its path can only be put
    // in here; 7 is the length of "$FOLDER".
    if (const auto at = expected.find("$FOLDER"); at != std::string::npos)
      expected.replace(at, 7, folder.path().string());
    EXPECT_NE(outcome.error.find(expected), std::string::npos) << c.name << ": " << outcome.error;
    if (c.name != "no-patient.ndjson" && c.name != "empty-folder") {
      EXPECT_NE(outcome.error.find(c.name), std::string::npos) << outcome.error;
    }
    // expectUnchanged is shared by all the cases, so a failure inside it would not say which one
    // it came from without this trace.
    SCOPED_TRACE(c.name);
    expectUnchanged(previous);
  }
}

TEST(BadInput, AFailedFirstImportLeavesNoStoreBehind) {
  TempFolder folder;
  writeFile(folder / "no-patient.ndjson", observationStart + R"("id":"o1"})"
                                                             "\n");
  const ImportOutcome outcome = importExport(folder / "new.db", {folder / "no-patient.ndjson"});
  EXPECT_FALSE(outcome.imported);
  EXPECT_EQ(outcome.summary.rejected.count, 1u);  // the Observation's patient is not there
  EXPECT_FALSE(fs::exists(folder / "new.db"));
  // SQLite's write-ahead log lies beside the database under this name; removing the database alone
  // would leave it behind.
  EXPECT_FALSE(fs::exists(folder / "new.db-wal"));
  // An empty file stays empty.
  writeFile(folder / "empty.db", "");
  // Unlike new.db, this file was there before the import, so it has to stay, and its size of 0
  // shows that no tables were left in it.
  EXPECT_FALSE(importExport(folder / "empty.db", {folder / "no-patient.ndjson"}).imported);
  EXPECT_EQ(fs::file_size(folder / "empty.db"), 0u);
}

// A file cut short, grown or rewritten while it is read is not imported: what
// was read is neither what the file held nor what it holds now.
TEST(BadInput, AFileThatChangesWhileItIsReadImportsNothing) {
  TempFolder folder;
  std::string big;  // more than one of the reader's chunks
  for (int i = 0; i < 280; ++i) appendSyntheticPatient(big, i);
  // The cut below goes to 18 MiB, so the file must be longer than that: truncate lengthens a
  // shorter file with zero bytes instead of cutting it.
  ASSERT_GT(big.size(), 20u << 20);
  struct Case {
    std::string name, content;
    std::function<void(const std::string&)> change;  // done at the first progress report
  };
  // The line added to grown.ndjson is a whole, valid Patient, so nothing in the content gives the
  // change away and the importer has to notice it from the file itself. The ASSERT in a lambda
  // returns from that lambda only, not from the test.
  const std::vector<Case> cases = {
      {"cut.ndjson", big, [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 18 << 20), 0); }},
      {"grown.ndjson", asNdjson(smallExport()),
       [](const std::string& path) {
         std::ofstream(path, std::ios::app) << R"({"resourceType":"Patient","id":"late"})"
                                            << "\n";
       }},
      {"bundle.json", asBundle(smallExport()),
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 100), 0); }},
  };
  for (const Case& c : cases) {
    const std::string input = folder / c.name;
    writeFile(input, c.content);
    ImportOptions options;
    // Makes the change happen once, however often progress is reported, and proves afterwards that
    // it was reported at all; without a report the file would stay as written and the case would
    // test nothing.
    bool changed = false;
    options.progress = [&](const ImportProgress&) {
      if (!changed) c.change(input);
      changed = true;
      return true;
    };
    const ImportOutcome outcome = importExport(folder / "panel.db", {input}, options);
    EXPECT_TRUE(changed) << c.name;
    EXPECT_FALSE(outcome.imported) << c.name;
    EXPECT_EQ(outcome.error,
              c.name + " changed while it was read (written to, cut short or replaced); nothing was imported");
    EXPECT_FALSE(fs::exists(folder / "panel.db")) << c.name;
  }
}

// A document just over the limit is not read, and says it is over it (a
// sparse file: nothing of its size is written to the disk).
TEST(BadInput, ADocumentOverTheLimitIsRefusedWithItsSizeRoundedUp) {
  TempFolder folder;
  const std::string input = folder / "huge.json";
  writeFile(input, "{\n\"resourceType\": \"Bundle\",\n");
  // One byte over 512 MiB. Rounded down, the message would call a document of 512 MiB over a limit
  // of 512 MiB, so 536870913 bytes are given as 513 MiB.
  ASSERT_EQ(::truncate(input.c_str(), static_cast<off_t>((512ll << 20) + 1)), 0);
  const ImportOutcome outcome = importExport(folder / "panel.db", {input});
  EXPECT_FALSE(outcome.imported);
  EXPECT_EQ(outcome.error,
            "huge.json is one JSON document of 513 MiB; documents over 512 MiB are not read whole (export the data as "
            "NDJSON); nothing was imported");
}

}  // namespace
}  // namespace tavrin::importer::testing
