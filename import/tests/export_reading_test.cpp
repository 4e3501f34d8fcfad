// Reading an export: Bundles and NDJSON of the same resources give the same
// panel, each resource's elements land in the record's fields, and every
// resource keeps the file, line and entry it was read from.
#include <gtest/gtest.h>

#include "import_fixture.h"

namespace tavrin::importer::testing {
namespace {

// Imports exports of different shapes and checks the panel loaded back, so a value is tested
// through reading, storing and loading together. All tests but the one on medication references go
// through importAndLoad, which imports into panel.db in the test's folder, passes on the outcome
// when asked and returns the loaded panel, or an empty one when loading failed. A second call in
// the same folder imports over the store of the first. The tests then find resources by id with
// findFact and findPatient, or compare the one-line texts that patientText and factText make.
record::RecordPanel importAndLoad(const TempFolder& folder, const std::vector<std::string>& inputs,
                                  ImportOutcome* outcome = nullptr) {
  const std::string store = folder / "panel.db";
  const ImportOutcome imported = importExport(store, inputs);
  EXPECT_TRUE(imported.imported) << imported.error;
  if (outcome) *outcome = imported;
  PanelLoad load = loadPanel(store);
  EXPECT_TRUE(load.panel) << load.error;
  return load.panel ? std::move(*load.panel) : record::RecordPanel{};
}

TEST(ExportReading, BundleAndNdjsonOfTheSameResourcesReadTheSame) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  writeFile(folder / "bundle.json", asBundle(smallExport()));
  ImportOutcome fromLines, fromBundle;
  // Both imports use the same panel.db. The first panel is a value of its own, loaded before the
  // second import replaces the store, so the two can still be compared.
  const record::RecordPanel lines = importAndLoad(folder, {folder / "export.ndjson"}, &fromLines);
  const record::RecordPanel bundle = importAndLoad(folder, {folder / "bundle.json"}, &fromBundle);

  ASSERT_EQ(lines.patients.size(), 2u);
  ASSERT_EQ(bundle.patients.size(), lines.patients.size());
  // The texts leave out where a resource was read, since that differs between the two files; the
  // sources are checked on their own below. Patients and facts are compared by position, so their
  // order must agree too.
  for (std::size_t i = 0; i < lines.patients.size(); ++i) {
    EXPECT_EQ(patientText(bundle.patients[i]), patientText(lines.patients[i]));
    ASSERT_EQ(bundle.patients[i].facts.size(), lines.patients[i].facts.size());
    for (std::size_t j = 0; j < lines.patients[i].facts.size(); ++j)
      EXPECT_EQ(factText(bundle.patients[i].facts[j]), factText(lines.patients[i].facts[j]));
  }
  for (const ImportOutcome* outcome : {&fromLines, &fromBundle}) {
    EXPECT_EQ(outcome->summary.patients, 2u);
    // The small export has ten resources: nine are kept, and the Claim is counted under
    // otherTypes, neither rejected nor warned about.
    EXPECT_EQ(outcome->summary.resources, 9u);
    ASSERT_EQ(outcome->summary.otherTypes.size(), 1u);
    EXPECT_EQ(outcome->summary.otherTypes[0].type, "Claim");
    EXPECT_EQ(outcome->summary.rejected.count, 0u);
    EXPECT_EQ(outcome->summary.warnings.count, 0u);
    // The start of procedure pr1; the last day is the end of encounter e1. The patients' birth
    // dates, 1955 and 1960, do not widen the span.
    EXPECT_EQ(outcome->summary.firstDay, "2019-04-01");
    EXPECT_EQ(outcome->summary.lastDay, "2024-03-03");
  }

  // Where each resource was read: NDJSON line k, or Bundle entry k on line 2k + 1.
  const auto resources = smallExport();
  for (std::size_t k = 1; k <= resources.size(); ++k) {
    const std::string json = resources[k - 1].json;
    // Takes the text between the first "id":" , which is 6 characters long, and the next quote. In
    // {"id":"o1"} the key is found at 1, the id starts at 7, the quote is at 9, and the length is
    // 9 - 1 - 6 = 2. A resource's own id must therefore come before any nested one.
    const std::string id = json.substr(json.find("\"id\":\"") + 6,
                                       json.find('"', json.find("\"id\":\"") + 6) - json.find("\"id\":\"") - 6);
    for (const auto* panel : {&lines, &bundle}) {
      const bool isBundle = panel == &bundle;
      const record::Source* source = nullptr;
      // An id belongs to either a fact or a patient, so at most one of the two lookups is expected
      // to set the source.
      if (const auto* fact = findFact(*panel, id)) source = &fact->source;
      if (const auto* patient = findPatient(*panel, id)) source = &patient->source;
      if (id == "cl1") continue;  // skipped
      ASSERT_NE(source, nullptr) << id;
      EXPECT_EQ(source->file, 0u);
      EXPECT_EQ(source->line, isBundle ? 2 * k + 1 : k) << id;
      EXPECT_EQ(source->entry, isBundle ? k : 0u) << id;
    }
  }
}

TEST(ExportReading, EachElementLandsInItsField) {
  TempFolder folder;
  writeFile(folder / "export.ndjson", asNdjson(smallExport()));
  const record::RecordPanel panel = importAndLoad(folder, {folder / "export.ndjson"});
  ASSERT_EQ(panel.patients.size(), 2u);
  EXPECT_EQ(panel.files, std::vector<std::string>{"export.ndjson"});

  // The official name, the MR identifier, the sex extension over gender.
  const record::PatientRecord& p1 = panel.patients[0];
  EXPECT_EQ(patientText(p1), "p1 Official Ada May MRN-1 1960-05 male F Dr A Clinic One");
  // A birth date given as 1960-05 keeps its precision and is not turned into a full date.
  EXPECT_EQ(p1.birthDate.precision, record::DatePrecision::month);
  // The first name and the first identifier when none is marked.
  EXPECT_EQ(patientText(panel.patients[1]), "p2 Second Bo ID-2 1955-02-03 female F  ");

  // The expected texts are in factText's form, so a change to it changes every row. Codings read
  // system#code#display, with nothing after the last # when there is no display. The dates at the
  // end are ranges: a single date is both start and end, as in m1, and an open end stays empty, as
  // in cov1. The second range is filled only for the Condition c1.
  const std::vector<std::pair<std::string, std::string>> facts = {
      {"o1",
       "4 o1 final   | http://loinc.org#8867-4#Heart rate | "
       "http://terminology.hl7.org/CodeSystem/observation-category#vital-signs# | | | 72.500000/"
       "minhttp://unitsofmeasure.org/min  value 2024-03-02T10:15:00+01:00..2024-03-02T10:15:00+01:00 .."},
      {"o2",
       "4 o2 final   | http://loinc.org#1234-5# | | | http://snomed.info/sct#260385009#Negative |  value "
       "2023-01..2023-02-15 .."},
      {"c1",
       "2 c1 active confirmed  | http://hl7.org/fhir/sid/icd-10-cm#C50.911# | | "
       "http://snomed.info/sct#80248007# | |  - 2020..2020 2021-06-01.."},
      {"pr1",
       "3 pr1 completed   | http://www.ama-assn.org/go/cpt#45378# | | | |  - "
       "2019-04-01T09:00:00Z..2019-04-01T10:00:00Z .."},
      {"e1",
       "1 e1 finished   | http://snomed.info/sct#185349003# | | | "
       "http://terminology.hl7.org/CodeSystem/discharge-disposition#home# |  - 2024-03-02..2024-03-03 .."},
      {"cov1",
       "9 cov1 active   | http://terminology.hl7.org/CodeSystem/v3-ActCode#PUBLICPOL# | | | |  - 2020-01-01.. .."},
      {"m1",
       "6 m1 active  order | http://www.nlm.nih.gov/research/umls/rxnorm#197361# | | | |  - 2024-01-05..2024-01-05 .."},
  };
  for (const auto& [id, expected] : facts) {
    const record::Fact* fact = findFact(panel, id);
    ASSERT_NE(fact, nullptr) << id;
    EXPECT_EQ(factText(*fact), expected);
  }
  // The facts' owners, in the export's order.
  std::vector<std::string> ofP1;
  for (const auto& f : panel.patients[0].facts) ofP1.push_back(f.id);
  // The rest, o2, pr1 and cov1, belong to p2, so a fact given to the wrong patient shows here.
  EXPECT_EQ(ofP1, (std::vector<std::string>{"o1", "c1", "e1", "m1"}));
  EXPECT_EQ(findFact(panel, "cov1")->when.start.firstDay, record::dayNumber(2020, 1, 1));
  EXPECT_FALSE(findFact(panel, "cov1")->when.end.present());
  // A date of a year alone covers the whole year: "2020" as an end reaches to 31 December. An end
  // that was not given, as for cov1 above, stays absent instead of being filled in.
  EXPECT_EQ(findFact(panel, "c1")->when.end.lastDay, record::dayNumber(2020, 12, 31));
}

TEST(ExportReading, ObservationValuesInEachForm) {
  TempFolder folder;
  const std::string patient = R"({"resourceType":"Patient","id":"p"})";
  const std::string start = R"({"resourceType":"Observation","subject":{"reference":"Patient/p"},)";
  // Each Observation is start plus its own id and value on one line. The blank after the integer
  // 12 is part of the test: it must not come back in the value's text.
  writeFile(folder / "values.ndjson", patient + "\n" + start +
                                          R"("id":"s","valueString":"seen"})"
                                          "\n" +
                                          start +
                                          R"("id":"b","valueBoolean":false})"
                                          "\n" +
                                          start +
                                          R"("id":"i","valueInteger":12 })"
                                          "\n" +
                                          start +
                                          R"("id":"d","valueDateTime":"2024-02-29"})"
                                          "\n" +
                                          start +
                                          R"("id":"r","valueRange":{"low":{"value":1}}})"
                                          "\n" +
                                          start +
                                          R"("id":"n"})"
                                          "\n");
  const record::RecordPanel panel = importAndLoad(folder, {folder / "values.ndjson"});
  // The last member is hasValue, which tells "r" from "n": both have an empty text, but the Range
  // is a value that is not put into words, while "n" has no value at all. A Boolean false counts
  // as a value.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"s", "seen", true},       {"b", "false", true}, {"i", "12", true},
      {"d", "2024-02-29", true}, {"r", "", true},      {"n", "", false},
  };
  for (const auto& [id, text, hasValue] : cases) {
    const record::Fact* fact = findFact(panel, id);
    ASSERT_NE(fact, nullptr) << id;
    EXPECT_EQ(fact->valueText, text) << id;
    EXPECT_EQ(fact->hasValue, hasValue) << id;
    // None of these forms fills the quantity, not even the integer.
    EXPECT_FALSE(fact->valueQuantity) << id;
  }
}

// The worklist's sex is the US Core extension's code, else gender; the
// extension's valueCode is also kept as written, which the measures read.
TEST(ExportReading, SexFromTheUsCoreExtensionElseGender) {
  struct Case {
    std::string id;
    std::string elements;
    char sex;
    std::string extension;
  };
  // Leaves the extension object and its array open; each case that uses it adds the value and
  // closes both with }].
  const std::string ext = R"("extension":[{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex",)";
  // Where both are given, gender contradicts the extension, so the result shows which one was
  // used. A code that is neither sex gives U and does not fall back to gender: "UNK" with female
  // is U. A valueCoding decides the sex but leaves sexExtension empty, as only a valueCode is kept
  // there. The birth sex extension has another address and is passed over, so gender decides.
  const std::vector<Case> cases = {
      {"code-f", ext + R"("valueCode":"F"}],"gender":"male")", 'F', "F"},
      {"code-m", ext + R"("valueCode":"M"}],"gender":"female")", 'M', "M"},
      {"snomed-f", ext + R"("valueCode":"248152002"}],"gender":"male")", 'F', "248152002"},
      {"coding-f", ext + R"("valueCoding":{"system":"http://snomed.info/sct","code":"248152002"}}])", 'F', ""},
      {"coding-m", ext + R"("valueCoding":{"system":"http://snomed.info/sct","code":"248153007"}}])", 'M', ""},
      {"other-code", ext + R"("valueCode":"UNK"}],"gender":"female")", 'U', "UNK"},
      {"birth-sex-only",
       R"("extension":[{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-birthsex","valueCode":"F"}],"gender":"male")",
       'M', ""},
      {"female", R"("gender":"female")", 'F', ""},
      {"male", R"("gender":"male")", 'M', ""},
      {"other", R"("gender":"other")", 'U', ""},
      {"unknown", R"("gender":"unknown")", 'U', ""},
      {"none", R"("active":true)", 'U', ""},
  };
  TempFolder folder;
  std::string lines;
  for (const Case& c : cases) lines += R"({"resourceType":"Patient","id":")" + c.id + "\"," + c.elements + "}\n";
  writeFile(folder / "patients.ndjson", lines);
  const record::RecordPanel panel = importAndLoad(folder, {folder / "patients.ndjson"});
  for (const Case& c : cases) {
    const record::PatientRecord* patient = findPatient(panel, c.id);
    ASSERT_NE(patient, nullptr) << c.id;
    EXPECT_EQ(patient->sex, c.sex) << c.id;
    EXPECT_EQ(patient->sexExtension, c.extension) << c.id;
  }
}

// Ages given for dates, and what a medication request says of its supply,
// come back from the store as written.
TEST(ExportReading, AgesForDatesAndAMedicationsSupply) {
  TempFolder folder;
  const std::string subject = R"("subject":{"reference":"Patient/p1"},)";
  // The tail of a quantity: it follows a value and a comma, and closes the object.
  const std::string years = R"("unit":"years","system":"http://unitsofmeasure.org","code":"a"})";
  writeFile(
      folder / "a.ndjson",
      std::string(R"({"resourceType":"Patient","id":"p1","birthDate":"1960-03-15"})") + "\n" +
          R"({"resourceType":"Procedure","id":"age","status":"completed",)" + subject +
          R"("performedAge":{"value":55.7,)" + years + "}\n" +
          R"({"resourceType":"Procedure","id":"compared","status":"completed",)" + subject +
          R"("performedAge":{"value":55,"comparator":">",)" + years + "}\n" +
          R"({"resourceType":"Condition","id":"range",)" + subject + R"("onsetRange":{"low":{"value":50,)" + years +
          R"(,"high":{"value":52,)" + years + R"(},"abatementAge":{"value":700,"unit":"mo"}})" + "\n" +
          R"({"resourceType":"MedicationRequest","id":"supply","status":"active","intent":"order",)" + subject +
          R"("authoredOn":"2025-12-31","dosageInstruction":[{"timing":{"repeat":{"frequency":1,"frequencyMax":2,)"
          R"("period":1,"periodUnit":"d","timeOfDay":["08:00:00","20:00:00"],"boundsPeriod":{"start":"2026-01-02"}}},)"
          R"("doseAndRate":[{"doseQuantity":{"value":1.5}}]}],"dispenseRequest":{"numberOfRepeatsAllowed":2,)"
          R"("quantity":{"value":90},"expectedSupplyDuration":{"value":4,"unit":"weeks","system":"http://unitsofmeasure.org","code":"wk"},)"
          R"("validityPeriod":{"start":"2025-12-30"}}})"
          "\n" +
          R"({"resourceType":"MedicationRequest","id":"two-dosages","status":"active","intent":"order",)" + subject +
          R"("dosageInstruction":[{"text":"a"},{"text":"b"}]})"
          "\n");
  const record::RecordPanel panel = importAndLoad(folder, {folder / "a.ndjson"});
  const record::Fact* age = findFact(panel, "age");
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->when.age.low, 55);  // the fraction of a year dropped
  // A single age is stored as a range whose two ends are equal; "range" below has the different
  // ends 50 and 52.
  EXPECT_EQ(age->when.age.high, 55);
  EXPECT_EQ(age->when.age.unit, record::AgeUnit::year);
  EXPECT_FALSE(findFact(panel, "compared")->when.present());  // a comparator is no age the measures can place
  const record::Fact* range = findFact(panel, "range");
  EXPECT_EQ(range->when.age.low, 50);
  EXPECT_EQ(range->when.age.high, 52);
  // Kept as 700 months, not turned into about 58 years. This age has only the unit "mo", with no
  // system or code, and is still understood.
  EXPECT_EQ(range->abatement.age.low, 700);
  EXPECT_EQ(range->abatement.age.unit, record::AgeUnit::month);
  const record::Fact* supply = findFact(panel, "supply");
  ASSERT_TRUE(supply->supply);
  const record::MedicationSupply& s = *supply->supply;
  EXPECT_FALSE(s.ambiguous);
  // The supply is given as 4 weeks and kept in days: 4 * 7 = 28.
  EXPECT_EQ(s.daysSupplied, 28);
  EXPECT_EQ(s.quantity, 90);
  EXPECT_EQ(s.dose, 1.5);
  EXPECT_EQ(s.frequency, 2);  // frequencyMax over frequency
  EXPECT_EQ(s.period, 1);
  EXPECT_EQ(s.periodUnit, "d");
  // The number of entries in timeOfDay, here 08:00 and 20:00, not the times themselves.
  EXPECT_EQ(s.timesOfDay, 2);
  EXPECT_EQ(s.refills, 2);
  // The request's three dates all differ: authored on 2025-12-31, bounds from 2026-01-02, valid
  // from 2025-12-30. One read in place of another would show here.
  EXPECT_EQ(s.boundsStart.text, "2026-01-02");
  EXPECT_EQ(s.validityStart.text, "2025-12-30");
  ASSERT_TRUE(findFact(panel, "two-dosages")->supply);
  // Two dosage instructions do not give one dose to reckon with, so the supply is there but
  // marked.
  EXPECT_TRUE(findFact(panel, "two-dosages")->supply->ambiguous);
}

TEST(ExportReading, NestedBundlesAndFullUrlReferences) {
  TempFolder folder;
  const auto resources = smallExport();
  const std::string p1 = withReferences(resources[0].json, "", "");
  // Points at the patient by the fullUrl of an entry that comes later and lies outside the inner
  // Bundle, so it can be resolved only after the whole file is read.
  const std::string o1 = withReferences(resources[2].json, "urn:uuid:patient-one", "");
  const std::string inner =
      std::string(R"({"resourceType":"Bundle","type":"collection","entry":[)") + "\n" + R"({"resource":)" + o1 + "}]}";
  // A full address with a version at its end must still lead to p1.
  const std::string absolute =
      withReferences(resources[4].json, "https://fhir.example.org/r4/Patient/p1/_history/3", "");
  writeFile(folder / "nested.json", std::string(R"({"resourceType":"Bundle","type":"transaction","entry":[)") + "\n" +
                                        R"({"resource":)" + inner + "},\n" + R"({"resource":)" + absolute + "},\n" +
                                        R"({"fullUrl":"urn:uuid:patient-one","resource":)" + p1 + "}]}\n");
  const record::RecordPanel panel = importAndLoad(folder, {folder / "nested.json"});
  ASSERT_EQ(panel.patients.size(), 1u);
  ASSERT_EQ(panel.patients[0].facts.size(), 2u);
  // The inner Bundle's entry: its own position, on the line its resource starts.
  EXPECT_EQ(panel.patients[0].facts[0].id, "o1");
  EXPECT_EQ(panel.patients[0].facts[0].source.line, 3u);
  EXPECT_EQ(panel.patients[0].facts[0].source.entry, 1u);
  EXPECT_EQ(panel.patients[0].facts[1].id, "c1");
  EXPECT_EQ(panel.patients[0].facts[1].source.line, 4u);
  EXPECT_EQ(panel.patients[0].facts[1].source.entry, 2u);
  EXPECT_EQ(panel.patients[0].source.line, 5u);
  EXPECT_EQ(panel.patients[0].source.entry, 3u);
}

// A request that names its medication by reference takes the Medication's
// code, as one coded inline has it, whichever file or line the Medication is
// on, or inside the request itself; a reference to no Medication of the
// export leaves it without a code.
TEST(ExportReading, AMedicationRequestNamingItsMedicationTakesItsCode) {
  TempFolder folder;
  const std::string request = R"({"resourceType":"MedicationRequest","status":"active","intent":"order",)"
                              R"("subject":{"reference":"Patient/p1"},"authoredOn":"2026-02-01",)";
  // The requests cover a relative reference (m1), a urn:uuid (m2), a full address with a version
  // (m3), an unknown id (m4), a contained Medication (m6), a fragment that matches nothing
  // contained (m7), and a reference beside an inline code (m5).
  writeFile(
      folder / "a.ndjson",
      std::string(R"({"resourceType":"Patient","id":"p1"})") + "\n" + request +
          R"("id":"m1","medicationReference":{"reference":"Medication/donepezil"}})" + "\n" + request +
          R"("id":"m2","medicationReference":{"reference":"urn:uuid:donepezil"}})" + "\n" + request +
          R"("id":"m3","medicationReference":{"reference":"https://ehr.example.org/fhir/Medication/donepezil/_history/2"}})" +
          "\n" + request + R"("id":"m4","medicationReference":{"reference":"Medication/unknown"}})" + "\n" + request +
          R"("id":"m6","medicationReference":{"reference":"#med"},"contained":[{"resourceType":"Medication","id":"med",)"
          R"("code":{"coding":[{"system":"http://www.nlm.nih.gov/research/umls/rxnorm","code":"222"}]}}]})" +
          "\n" + request +
          R"("id":"m7","contained":[{"resourceType":"Medication","id":"med"}],"medicationReference":{"reference":"#other"}})" +
          "\n" + request +
          R"("id":"m5","medicationReference":{"reference":"Medication/donepezil"},"medicationCodeableConcept":{"coding":[{"system":"http://www.nlm.nih.gov/research/umls/rxnorm","code":"111"}]}})" +
          "\n");
  // The Medication is in the second file, so its code is not yet known while the requests are
  // read. NDJSON gives it no fullUrl, so m2's urn:uuid has to match on the id alone.
  writeFile(
      folder / "b.ndjson",
      R"({"resourceType":"Medication","id":"donepezil","code":{"coding":[{"system":"http://www.nlm.nih.gov/research/umls/rxnorm","code":"997223","display":"donepezil 10 MG Oral Tablet"}]}})"
      "\n");
  const ImportOutcome outcome = importExport(folder / "panel.db", {folder / "a.ndjson", folder / "b.ndjson"});
  ASSERT_TRUE(outcome.imported) << outcome.error;
  ASSERT_EQ(outcome.summary.otherTypes.size(), 1u);  // the Medication itself is not kept
  EXPECT_EQ(outcome.summary.otherTypes[0].type, "Medication");
  const PanelLoad load = loadPanel(folder / "panel.db");
  ASSERT_TRUE(load.panel) << load.error;
  // Tells a request that was lost ("missing") from one kept without a code (""), which is what m4
  // and m7 must be. The space after each code shows how many there are: "111 " means that the
  // Medication's code was not added to the inline one.
  const auto codeOf = [&](const std::string& id) {
    const record::Fact* fact = findFact(*load.panel, id);
    if (!fact) return std::string("missing");
    std::string codes;
    for (const record::Coding& c : fact->code) codes += c.code + " ";
    return codes;
  };
  EXPECT_EQ(codeOf("m1"), "997223 ");
  EXPECT_EQ(codeOf("m2"), "997223 ");
  EXPECT_EQ(codeOf("m3"), "997223 ");
  EXPECT_EQ(codeOf("m4"), "");
  EXPECT_EQ(codeOf("m5"), "111 ");  // coded inline: its own code stands
  EXPECT_EQ(codeOf("m6"), "222 ");  // a Medication it contains
  EXPECT_EQ(codeOf("m7"), "");
  EXPECT_EQ(findFact(*load.panel, "m1")->code[0].display, "donepezil 10 MG Oral Tablet");
}

TEST(ExportReading, AFolderIsItsJsonAndNdjsonFilesInNameOrder) {
  TempFolder folder;
  fs::create_directory(folder.path() / "export");
  fs::create_directory(folder.path() / "export" / "older");
  const auto resources = smallExport();
  // Observations before patients in name order: references resolve at the end.
  writeFile(folder / "export/Observation.ndjson", asNdjson({resources[2], resources[3]}));
  writeFile(folder / "export/Patient.json", asBundle({resources[0], resources[1]}));
  writeFile(folder / "export/notes.txt", "not an export file\n");
  writeFile(folder / "export/older/Condition.ndjson", asNdjson({resources[4]}));
  ImportOutcome outcome;
  // The slash at the end must not leave the panel without a name: it is still "export", and the
  // files are listed under that folder's name.
  const record::RecordPanel panel = importAndLoad(folder, {folder / "export/"}, &outcome);
  EXPECT_EQ(panel.files, (std::vector<std::string>{"export/Observation.ndjson", "export/Patient.json"}));
  EXPECT_EQ(panel.name, "export");
  ASSERT_EQ(panel.patients.size(), 2u);
  EXPECT_EQ(panel.patients[0].source.file, 1u);
  // Only o1: o2 belongs to p2, and the Condition c1 lies in the subfolder, which is not searched.
  EXPECT_EQ(panel.patients[0].facts.size(), 1u);
  EXPECT_EQ(panel.patients[0].facts[0].source.file, 0u);
  EXPECT_EQ(findFact(panel, "c1"), nullptr);
  EXPECT_EQ(outcome.summary.files, 2u);
}

TEST(ExportReading, TheContentDecidesBetweenJsonAndNdjson) {
  TempFolder folder;
  const auto resources = smallExport();
  // NDJSON in a file named .json; one resource as a whole document, pretty
  // printed; a Bundle on a single line.
  writeFile(folder / "lines.json", asNdjson({resources[0], resources[2]}));
  writeFile(folder / "observation.txt",
            "\n  {\n  \"resourceType\": \"Observation\",\n  \"id\": \"o9\", \"subject\": {\"reference\": "
            "\"Patient/p1\"}\n}\n");
  std::string bundle = asBundle({resources[1], resources[3]});
  std::erase(bundle, '\n');
  writeFile(folder / "one-line", bundle);
  ImportOutcome outcome;
  const record::RecordPanel panel =
      importAndLoad(folder, {folder / "lines.json", folder / "observation.txt", folder / "one-line"}, &outcome);
  EXPECT_EQ(outcome.summary.rejected.count, 0u);
  ASSERT_EQ(panel.patients.size(), 2u);
  EXPECT_EQ(findFact(panel, "o1")->source.line, 2u);
  ASSERT_NE(findFact(panel, "o9"), nullptr);
  EXPECT_EQ(findFact(panel, "o9")->source.line, 2u);
  EXPECT_EQ(findFact(panel, "o9")->source.entry, 0u);
  EXPECT_EQ(panel.patients[1].id, "p2");
  EXPECT_EQ(panel.patients[1].source.line, 1u);
  EXPECT_EQ(panel.patients[1].source.entry, 1u);
  ASSERT_NE(findFact(panel, "o2"), nullptr);
  EXPECT_EQ(findFact(panel, "o2")->source.entry, 2u);
}

}  // namespace
}  // namespace tavrin::importer::testing
