// The synthetic panel written as a FHIR export, imported, and read back by the
// measures: every patient returns, and every row the record can decide has
// the last completed date the synthetic row has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "fhir_export.h"
#include "imported_output.h"
#include "measure_command.h"
#include "tavrin/import/panel_import.h"
#include "tavrin/import/panel_store.h"
#include "tavrin/measures/default_value_sets.h"
#include "tavrin/measures/worklist.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

fs::path makeFolder() {
  char pattern[] = "/tmp/fhir-round-trip-XXXXXX";
  return mkdtemp(pattern);
}

// Writes the seed's export as Bulk Data NDJSON, one file per type.
void writeNdjson(const FhirExportOptions& options, const fs::path& folder) {
  std::map<std::string, std::unique_ptr<std::ofstream>, std::less<>> files;
  writeFhirResources(options, [&](std::string_view type, std::string_view json) {
    auto it = files.find(type);
    if (it == files.end())
      it = files.emplace(std::string(type), std::make_unique<std::ofstream>(folder / (std::string(type) + ".ndjson")))
               .first;
    *it->second << json << '\n';
  });
}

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
    const bool female = json.find(R"("gender":"female")") != std::string_view::npos;
    const std::string code = female ? "248152002" : "248153007";
    EXPECT_NE(json.find(extension + R"("valueCode":")" + code + R"("}])"), std::string_view::npos) << json;
    EXPECT_EQ(json.find("valueCoding"), std::string_view::npos) << json;
  });
  EXPECT_EQ(patients, 1000u);
}

TEST(FhirRoundTrip, EveryPatientAndEveryDecidableRowKeepsItsLastCompletedDate) {
  const fs::path folder = makeFolder();
  const std::int32_t asOf = record::dayNumber(2026, 5, 14);
  for (std::uint32_t seed : {0u, 7u, 123456u}) {
    SCOPED_TRACE(seed);
    const fs::path exportDir = folder / ("export-" + std::to_string(seed));
    fs::create_directories(exportDir);
    writeNdjson({seed, 1000, 0}, exportDir);
    const std::string store = (folder / ("panel-" + std::to_string(seed) + ".db")).string();
    const importer::ImportOutcome outcome = importer::importExport(store, {exportDir.string()});
    ASSERT_TRUE(outcome.imported) << outcome.error;
    EXPECT_EQ(outcome.summary.rejected.count, 0u);
    EXPECT_EQ(outcome.summary.warnings.count, 0u);

    const importer::PanelLoad loaded = importer::loadPanel(store);
    ASSERT_TRUE(loaded.panel) << loaded.error;
    const record::RecordPanel& imported = *loaded.panel;
    const PanelPtr synthetic = buildPanel(seed);
    ASSERT_EQ(imported.patients.size(), 1000u);
    std::map<std::string, std::uint32_t, std::less<>> indexOf;
    for (std::uint32_t i = 0; i < imported.patients.size(); ++i) indexOf[imported.patients[i].id] = i;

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
      const measures::GapRow* gap = rowOf.at({patient->second, *measure});
      if (gap->status == ScreeningStatus::unknown || gap->status == ScreeningStatus::na) continue;
      const auto done = row.lastEvidenceOn.text();
      if (done) {
        ASSERT_TRUE(gap->lastTestDay) << row.id;
        EXPECT_EQ(record::dayText(*gap->lastTestDay), *done) << row.id;
      } else {
        EXPECT_FALSE(gap->lastTestDay) << row.id;
      }
      ++compared;
    }
    EXPECT_GT(compared, 200);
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
  ASSERT_EQ(runMeasureCommand({"measure", "--db", store, "--measure", "breast", "--period", "2025", "--format", "json"},
                              out, err),
            0)
      << err.str();
  const std::string json = out.str();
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
    EXPECT_NE(e.str().find(b.says), std::string::npos) << e.str();
  }
  std::ostringstream o, e;
  EXPECT_EQ(runMeasureCommand({"measure", "--db", (folder / "missing.db").string(), "--measure", "lung"}, o, e), 1);
  EXPECT_TRUE(o.str().empty());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrin
