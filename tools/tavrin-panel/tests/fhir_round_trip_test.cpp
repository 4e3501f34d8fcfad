// The synthetic panel written as a FHIR export, imported, and read back by the
// measures: every patient returns, and every row the record can decide has
// the last completed date the synthetic row has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fhir_export.h"
#include "imported_output.h"
#include "measure_command.h"
#include "tavrin/import/panel_import.h"
#include "tavrin/import/panel_store.h"
#include "tavrin/measures/default_value_sets.h"
#include "tavrin/measures/evaluate_measure.h"
#include "tavrin/measures/worklist.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

fs::path makeFolder() {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal. The returned path is a copy and outlives it. Callers remove the
  // folder.
  char pattern[] = "/tmp/fhir-round-trip-XXXXXX";
  return mkdtemp(pattern);
}

// Writes the seed's export as Bulk Data NDJSON, one file per type.
void writeNdjson(const FhirExportOptions& options, const fs::path& folder) {
  // One stream per type stays open for the whole export, so resources of different types may
  // arrive mixed. The streams close when the map is destroyed on return, which puts everything on
  // disk before the importer reads the folder. The comparator allows lookups by string_view
  // without building a string.
  std::map<std::string, std::unique_ptr<std::ofstream>, std::less<>> files;
  writeFhirResources(options, [&](std::string_view type, std::string_view json) {
    auto it = files.find(type);
    if (it == files.end())
      it = files.emplace(std::string(type), std::make_unique<std::ofstream>(folder / (std::string(type) + ".ndjson")))
               .first;
    *it->second << json << '\n';
  });
}

// Sites that none of the four measures covers give an empty optional, and the caller passes over
// their rows.
std::optional<measures::MeasureId> measureOfSite(std::string_view site) {
  if (site == "BREAST") return measures::MeasureId::breast;
  if (site == "CRC") return measures::MeasureId::colorectal;
  if (site == "CERVICAL") return measures::MeasureId::cervical;
  if (site == "LUNG") return measures::MeasureId::lung;
  return std::nullopt;
}

// Each Patient carries its sex as QI-Core 6 reads Patient.sex: the US Core
// sex extension's valueCode, SNOMED CT's female or male finding.
TEST(FhirRoundTrip, ThePatientsSexIsTheUsCoreExtensionsCode) {
  const std::string extension = R"("extension":[{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex",)";
  std::size_t patients = 0;
  writeFhirResources({}, [&](std::string_view type, std::string_view json) {
    if (type != "Patient") return;
    ++patients;
    // The code is expected to agree with the gender field of the same resource; a patient not
    // marked female must carry the male finding.
    const bool female = json.find(R"("gender":"female")") != std::string_view::npos;
    const std::string code = female ? "248152002" : "248153007";
    // Matched byte for byte: the url comes first, valueCode follows it directly, and the closing
    // bracket shows that the array holds no second extension.
    EXPECT_NE(json.find(extension + R"("valueCode":")" + code + R"("}])"), std::string_view::npos) << json;
    EXPECT_EQ(json.find("valueCoding"), std::string_view::npos) << json;
  });
  // Without this count the test would pass if no Patient were written at all.
  EXPECT_EQ(patients, 1000u);
}

TEST(FhirRoundTrip, EveryPatientAndEveryDecidableRowKeepsItsLastCompletedDate) {
  const fs::path folder = makeFolder();
  // A fixed day keeps the worklist the same whenever the test is run.
  const std::int32_t asOf = record::dayNumber(2026, 5, 14);
  for (std::uint32_t seed : {0u, 7u, 123456u}) {
    SCOPED_TRACE(seed);
    const fs::path exportDir = folder / ("export-" + std::to_string(seed));
    fs::create_directories(exportDir);
    writeNdjson({seed, 1000, 0}, exportDir);
    const std::string store = (folder / ("panel-" + std::to_string(seed) + ".db")).string();
    const importer::ImportOutcome outcome = importer::importExport(store, {exportDir.string()});
    ASSERT_TRUE(outcome.imported) << outcome.error;
    // An import can succeed and still have rejected or warned about single resources, so the
    // counts are checked apart from the outcome.
    EXPECT_EQ(outcome.summary.rejected.count, 0u);
    EXPECT_EQ(outcome.summary.warnings.count, 0u);

    const importer::PanelLoad loaded = importer::loadPanel(store);
    ASSERT_TRUE(loaded.panel) << loaded.error;
    const record::RecordPanel& imported = *loaded.panel;
    const PanelPtr synthetic = buildPanel(seed);
    ASSERT_EQ(imported.patients.size(), 1000u);
    // Patients are matched by id, so the imported order need not be that of the synthetic panel.
    std::map<std::string, std::uint32_t, std::less<>> indexOf;
    for (std::uint32_t i = 0; i < imported.patients.size(); ++i) indexOf[imported.patients[i].id] = i;

    // A patient can have a row for each measure, so the key is the pair. The values point into
    // rows, which must stay unchanged while the map is in use.
    std::map<std::pair<std::uint32_t, measures::MeasureId>, const measures::GapRow*> rowOf;
    const std::vector<measures::GapRow> rows = measures::worklistRows(imported, measures::defaultValueSets(), asOf);
    for (const measures::GapRow& row : rows) rowOf[{row.patientIndex, row.measure}] = &row;

    int compared = 0;
    for (const QueueRow& row : synthetic->allRows) {
      const auto patient = indexOf.find(row.patientId());
      ASSERT_NE(patient, indexOf.end()) << row.patientId();
      EXPECT_EQ(imported.patients[patient->second].mrn, row.mrn());
      const auto measure = measureOfSite(row.siteCode());
      if (!measure) continue;
      // at throws when the worklist has no row for this patient and measure, so a missing row
      // fails the test and is not passed over.
      const measures::GapRow* gap = rowOf.at({patient->second, *measure});
      // For these two states the record gives no verdict to compare, so the dates are left alone.
      if (gap->status == ScreeningStatus::unknown || gap->status == ScreeningStatus::na) continue;
      const auto done = row.lastEvidenceOn.text();
      // A date missing on one side must be missing on the other; otherwise a screening could be
      // invented or lost by the round trip unnoticed.
      if (done) {
        ASSERT_TRUE(gap->lastEvidenceOn) << row.id;
        EXPECT_EQ(record::dayText(*gap->lastEvidenceOn), *done) << row.id;
      } else {
        EXPECT_FALSE(gap->lastEvidenceOn) << row.id;
      }
      ++compared;
    }
    // The two skips above could leave nothing to compare, and the loop would then pass without
    // proving anything.
    EXPECT_GT(compared, 200);
  }
  fs::remove_all(folder);
}

// The values of every `"key":"…"` in one line of NDJSON.
std::vector<std::string> valuesOf(const std::string& line, std::string_view key) {
  std::vector<std::string> values;
  // This searches the text and does not parse it: a value runs to the next quote, which suits
  // dates because they contain none. The key is searched with its quotes and colon, so start does
  // not match inside a longer key.
  const std::string start = "\"" + std::string(key) + "\":\"";
  for (auto at = line.find(start); at != std::string::npos; at = line.find(start, at + 1)) {
    const auto from = at + start.size();
    values.push_back(line.substr(from, line.find('"', from) - from));
  }
  return values;
}

// Sorts date texts by their length. Seven characters are a year and month. Twenty-five with a T
// are a time with a numeric offset, whose sign stands at index 19, so an offset of +00:00 counts
// as ahead. Anything else, such as a plain day of ten characters, raises only all.
struct DateForms {
  int all = 0, monthOnly = 0, behindUtc = 0, aheadOfUtc = 0;
  void add(const std::string& value) {
    ++all;
    if (value.size() == 7) ++monthOnly;
    // 2026-03-04T09:15:00-05:00
    if (value.size() == 25 && value[10] == 'T') ++(value[19] == '-' ? behindUtc : aheadOfUtc);
  }
};

DateForms dateFormsIn(const fs::path& file, std::initializer_list<std::string_view> keys) {
  DateForms forms;
  // A file that cannot be opened gives no lines and leaves every count at 0, which fails the
  // greater-than checks of the caller.
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    for (std::string_view key : keys)
      for (const std::string& value : valuesOf(line, key)) forms.add(value);
  return forms;
}

// The default export, imported, reaches every population of the three
// screening measures in the panel's year and the one before, the numerator
// also by a test other than the rows' own; it writes some dates as a month
// only and some as times with offsets either side of UTC, but most as days.
TEST(FhirRoundTrip, TheScreeningMeasuresReachEveryPopulation) {
  const fs::path folder = makeFolder();
  writeNdjson({}, folder);

  const DateForms observed = dateFormsIn(folder / "Observation.ndjson", {"effectiveDateTime"});
  // One visit can add two values, its start and its end.
  const DateForms visits = dateFormsIn(folder / "Encounter.ndjson", {"start", "end"});
  EXPECT_GT(observed.monthOnly, 0);
  EXPECT_GT(observed.behindUtc + observed.aheadOfUtc, 0);
  EXPECT_GT(visits.behindUtc, 0);
  EXPECT_GT(visits.aheadOfUtc, 0);
  EXPECT_EQ(visits.monthOnly, 0);
  // The forms other than days must stay below a tenth: of 1000 values 99 pass and 100 do not.
  // Multiplying by ten avoids the rounding of an integer division.
  for (const DateForms& forms : {observed, visits})
    EXPECT_LT(10 * (forms.monthOnly + forms.behindUtc + forms.aheadOfUtc), forms.all);

  const std::string store = (folder / "panel.db").string();
  const importer::ImportOutcome outcome = importer::importExport(store, {folder.string()});
  ASSERT_TRUE(outcome.imported) << outcome.error;
  EXPECT_EQ(outcome.summary.rejected.count, 0u);
  EXPECT_EQ(outcome.summary.warnings.count, 0u);
  const importer::PanelLoad loaded = importer::loadPanel(store);
  ASSERT_TRUE(loaded.panel) << loaded.error;
  const record::RecordPanel& panel = *loaded.panel;
  const measures::ValueSetIndex& valueSets = measures::defaultValueSets();

  // Every dementia medication order keeps its drug, named inline or by a
  // Medication resource.
  constexpr std::string_view dementiaMedications =
      "http://cts.nlm.nih.gov/fhir/ValueSet/2.16.840.1.113883.3.464.1003.196.12.1510";
  int orders = 0;
  for (const record::PatientRecord& patient : panel.patients)
    for (const record::Fact& fact : patient.facts)
      if (fact.type == record::ResourceType::MedicationRequest) {
        ++orders;
        EXPECT_TRUE(valueSets.containsAny(dementiaMedications, fact.code)) << fact.id;
      }
  // Shows that the loop had orders to check.
  EXPECT_GT(orders, 0);
  // The exported text must contain both ways of naming the drug; if one were missing, the loop
  // above would have tested only the other.
  std::ifstream requests(folder / "MedicationRequest.ndjson");
  const std::string requestText{std::istreambuf_iterator<char>(requests), {}};
  EXPECT_NE(requestText.find(R"("medicationReference":{"reference":"Medication/)"), std::string::npos);
  EXPECT_NE(requestText.find(R"("medicationCodeableConcept":)"), std::string::npos);

  struct MeasureCase {
    measures::MeasureId measure;
    std::string_view otherTest;  // a numerator test the rows never hold
  };
  const MeasureCase cases[] = {
      {measures::MeasureId::breast, ""},
      {measures::MeasureId::colorectal,  // FOBT
       "http://cts.nlm.nih.gov/fhir/ValueSet/2.16.840.1.113883.3.464.1003.198.12.1011"},
      {measures::MeasureId::cervical,  // HPV test
       "http://cts.nlm.nih.gov/fhir/ValueSet/2.16.840.1.113883.3.464.1003.110.12.1059"},
  };
  for (const MeasureCase& c : cases) {
    // Each measure is run for both years, and the trace names the pair that failed.
    for (int year : {2025, 2026}) {
      SCOPED_TRACE(std::string(measures::measureName(c.measure)) + " " + std::to_string(year));
      int initial = 0, denominator = 0, excluded = 0, numerator = 0, notMet = 0, byOtherTest = 0;
      for (const record::PatientRecord& patient : panel.patients) {
        const measures::MeasureResult r =
            measures::evaluateMeasure(c.measure, patient, valueSets, measures::MeasurePeriod::calendarYear(year));
        // The flags are added as 0 or 1, so each sum is a number of patients.
        initial += r.initialPopulation;
        denominator += r.denominator;
        excluded += r.denominatorExclusion;
        numerator += r.numerator;
        // Patients who are in the denominator, are not excluded and still lack the numerator: the
        // open cases, which no single flag gives.
        notMet += r.denominator && !r.denominatorExclusion && !r.numerator;
        // Counts patients whose numerator rests on evidence from the alternative test. Cases
        // without such a test skip the check on this number below.
        byOtherTest += r.numerator && r.evidence && valueSets.containsAny(c.otherTest, r.evidence->code);
      }
      // Only presence is asked for, so the export may change its proportions without breaking this
      // test, as long as no population becomes empty.
      EXPECT_GT(initial, 0);
      EXPECT_GT(denominator, 0);
      EXPECT_GT(excluded, 0);
      EXPECT_GT(numerator, 0);
      EXPECT_GT(notMet, 0);
      if (!c.otherTest.empty()) {
        EXPECT_GT(byOtherTest, 0);
      }
    }
  }
  fs::remove_all(folder);
}

// The measure command over a small panel: each format reads the same verdicts.
TEST(MeasureCommand, PrintsPopulationsPerPatientAndTheirSum) {
  const fs::path folder = makeFolder();
  writeNdjson({42, 1000, 0}, folder);
  const std::string store = (folder / "panel.db").string();
  ASSERT_TRUE(importer::importExport(store, {folder.string()}).imported);

  std::ostringstream out, err;
  // The command is called directly, without main. Its first word is still needed, because the
  // option loop starts after it.
  ASSERT_EQ(runMeasureCommand({"measure", "--db", store, "--measure", "breast", "--period", "2025", "--format", "json"},
                              out, err),
            0)
      << err.str();
  const std::string json = out.str();
  // The text spans two neighbouring keys, so it relies on the compact output and on the order in
  // which the command adds them. It also shows that the year became its first and last day.
  EXPECT_NE(json.find(R"("measure":"breast","period":{"start":"2025-01-01","end":"2025-12-31"})"), std::string::npos);
  EXPECT_NE(json.find(R"("performanceRate":)"), std::string::npos);

  std::ostringstream fhir;
  ASSERT_EQ(runMeasureCommand({"measure", "--db", store, "--measure", "breast", "--period", "2025", "--format", "fhir"},
                              fhir, err),
            0);
  EXPECT_NE(fhir.str().find(R"("type":"summary")"), std::string::npos);
  EXPECT_NE(fhir.str().find(R"("measure":"https://madie.cms.gov/Measure/CMS125FHIRBreastCancerScreening|0.4.000")"),
            std::string::npos);

  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  // The first two lack a required option, which is noticed after all words are read. The others
  // are refused at the value itself; 26 is a number but not four characters long. All five end
  // before the store is opened.
  const Bad bad[] = {
      {{"measure", "--db", store}, "needs --measure"},
      {{"measure", "--measure", "breast"}, "needs --db"},
      {{"measure", "--db", store, "--measure", "prostate"}, "unknown measure 'prostate'"},
      {{"measure", "--db", store, "--measure", "lung", "--period", "26"}, "--period takes a year"},
      {{"measure", "--db", store, "--measure", "lung", "--format", "xml"}, "unknown format 'xml'"},
  };
  for (const Bad& b : bad) {
    std::ostringstream o, e;
    EXPECT_EQ(runMeasureCommand(b.args, o, e), 2);
    // The message is checked as well as the status, since every usage error returns the same 2 and
    // a wrong branch would otherwise pass.
    EXPECT_NE(e.str().find(b.says), std::string::npos) << e.str();
  }
  std::ostringstream o, e;
  // These arguments are well formed and the panel is what fails, so the status is 1. Nothing may
  // reach out, where a script could take it for a result.
  EXPECT_EQ(runMeasureCommand({"measure", "--db", (folder / "missing.db").string(), "--measure", "lung"}, o, e), 1);
  EXPECT_TRUE(o.str().empty());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrin
