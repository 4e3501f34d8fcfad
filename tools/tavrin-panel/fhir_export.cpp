/*
 * Rebuilds each synthetic patient from a seed and an index and passes the resulting FHIR resources
 * to the sink one at a time, the Patient resource first. The panel's rows then give the completed
 * screening tests and the last visit, whose date also stamps the smoking and laboratory entries.
 * Routine visits and the wider care history follow, both drawn from one key per patient, so the
 * same options give the same choices. The row loop has to run before the care history, because it
 * records which tests that history must not outdate.
 */
#include "fhir_export.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "fhir_care.h"
#include "fhir_resources.h"
#include "tavrin/base/calendar_day.h"
#include "tavrin/patients/identity.h"
#include "tavrin/patients/patient.h"
#include "tavrin/queue/panel_cache.h"

namespace tavrin {
namespace {

using synthetic_fhir::appendEscaped;
using synthetic_fhir::CodeText;
using synthetic_fhir::conceptJson;
using synthetic_fhir::dateOf;
using synthetic_fhir::JsonText;
using synthetic_fhir::loinc;
using synthetic_fhir::mix;
using synthetic_fhir::quantityJson;
using synthetic_fhir::ResourceWriter;
using synthetic_fhir::snomed;
using synthetic_fhir::writeCareHistory;

// The codes each written fact carries: free code systems only, each in the
// value set its measure names.
constexpr CodeText annualVisit{snomed, "866149003", "Annual visit (procedure)"};
constexpr CodeText checkUp{snomed, "185349003", "Encounter for check up (procedure)"};
constexpr CodeText mammogram{loinc, "24606-6", "MG Breast Screening"};
constexpr CodeText colonoscopy{snomed, "367535003", "Fiberoptic colonoscopy (procedure)"};
constexpr CodeText papTest{loinc, "10524-7", "Microscopic observation [Identifier] in Cervix by Cyto stain"};
constexpr CodeText lowDoseCt{snomed, "16334891000119106", "Low dose computed tomography of thorax (procedure)"};
constexpr CodeText smokingStatus{loinc, "72166-2", "Tobacco smoking status"};
constexpr CodeText packYears{snomed, "401201003", "Cigarette pack-years (observable entity)"};
constexpr CodeText quitDate{loinc, "74010-0", "Date quit tobacco smoking"};
constexpr CodeText currentSmoker{snomed, "449868002", "Smokes tobacco daily (finding)"};
constexpr CodeText formerSmoker{snomed, "8517006", "Ex-smoker (finding)"};
constexpr CodeText neverSmoker{snomed, "266919005", "Never smoked tobacco (finding)"};
constexpr CodeText ast{loinc, "1920-8", "Aspartate aminotransferase [Enzymatic activity/volume] in Serum or Plasma"};
constexpr CodeText alt{loinc, "1742-6", "Alanine aminotransferase [Enzymatic activity/volume] in Serum or Plasma"};
constexpr CodeText platelets{loinc, "777-3", "Platelets [#/volume] in Blood by Automated count"};

struct VitalSign {
  CodeText code;
  const char* unit;
  const char* ucumCode;
  int base;  // a plausible value; each visit varies it a little
  // The number of possible values, not the largest one added: a heart rate of base 62 and spread
  // 25 runs from 62 to 86. It must not be zero, as it divides.
  int spread;
};

// A sign's position here feeds its random draw, so reordering the table or inserting before the
// end changes the values of the signs that move.
constexpr std::array<VitalSign, 5> vitalSigns{{
    {{loinc, "8867-4", "Heart rate"}, "beats/minute", "/min", 62, 25},
    {{loinc, "9279-1", "Respiratory rate"}, "breaths/minute", "/min", 12, 8},
    {{loinc, "8310-5", "Body temperature"}, "Cel", "Cel", 36, 2},
    {{loinc, "29463-7", "Body weight"}, "kg", "kg", 55, 45},
    {{loinc, "8480-6", "Systolic blood pressure"}, "mm[Hg]", "mm[Hg]", 105, 45},
}};

// Fragments given to `raw` are ready-made JSON, so names and the department are escaped by hand as
// they are spliced in. `mrn` goes in as it stands and must need no escaping.
void writePatient(const Patient& p, std::string_view id, std::string_view mrn, std::string_view department,
                  const ResourceSink& sink) {
  JsonText j;
  j.open();
  j.string("resourceType", "Patient");
  j.string("id", id);
  // The US Core sex extension carries a code (SNOMED CT's female or male
  // finding), as QI-Core 6 reads it for Patient.sex.
  const char* sexCode = p.sex == 'F' ? "248152002" : "248153007";
  j.raw("extension", std::string(R"([{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex",)") +
                         R"("valueCode":")" + sexCode + R"("}])");
  j.raw(
      "identifier",
      std::string(R"([{"type":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v2-0203","code":"MR"}]},)") +
          R"("system":"urn:oid:2.16.840.1.113883.19.5","value":")" + std::string(mrn) + R"("}])");
  std::string name = R"([{"use":"official","family":")";
  appendEscaped(name, p.familyName);
  name += R"(","given":[")";
  appendEscaped(name, p.givenName);
  name += R"("]}])";
  j.raw("name", name);
  // The same test as for the extension's code, so the two agree: whatever is not 'F' is written as
  // male in both.
  j.string("gender", p.sex == 'F' ? "female" : "male");
  j.string("birthDate", p.birthDate);
  std::string gp = R"([{"display":")";
  appendEscaped(gp, p.pcpName);
  gp += R"("}])";
  j.raw("generalPractitioner", gp);
  std::string org = R"({"display":")";
  appendEscaped(org, department);
  org += R"("})";
  j.raw("managingOrganization", org);
  j.close();
  sink("Patient", j.text);
}

// `date` must be YYYY-MM-DD, since the quit date is cut from it by position. A status other than
// "current" or "former" is written as never smoked. Pack-years are written whenever the chart has
// them, whatever the status.
void writeSmoking(ResourceWriter& w, const ChartRecord& chart, const std::string& date) {
  const CodeText& status = chart.smokingStatus == "current"  ? currentSmoker
                           : chart.smokingStatus == "former" ? formerSmoker
                                                             : neverSmoker;
  w.observation(smokingStatus, "social-history", date, "\"valueCodeableConcept\":" + conceptJson(status));
  if (chart.packYears)
    w.observation(packYears, "social-history", date,
                  quantityJson(std::to_string(*chart.packYears), "{pack-years}", "{pack-years}"));
  if (chart.smokingStatus == "former" && chart.yearsSinceQuit) {
    // The chart keeps whole years since quitting: the quit date is the
    // recording day that many years before.
    const int year = std::stoi(date.substr(0, 4)) - *chart.yearsSinceQuit;
    // A recording on 2025-06-01 with 10 years since quitting gives 2015-06-01.
    std::string quit = std::to_string(year) + date.substr(4);
    // 2024-02-29 less 3 years would be 2021-02-29, a day that does not exist. The 28th is used
    // even when the earlier year is a leap year too.
    if (quit.ends_with("-02-29")) quit.replace(quit.size() - 2, 2, "28");
    w.observation(quitDate, "social-history", date, "\"valueDateTime\":\"" + quit + "\"");
  }
}

// Spreads the visits evenly over the 3653 days from 2016 through 2025, then shifts each by 0 to 59
// days. With 4 visits, the second starts from day 913 (3653 / 4) before its shift, and the last
// from day 2739. A late shift can carry a visit into early 2026. With many visits the steps are
// shorter than the shift, so dates may repeat or run out of order.
void writeRoutineHistory(ResourceWriter& w, std::uint32_t key, std::uint32_t visits) {
  using namespace std::chrono;
  const sys_days first = sys_days{year{2016} / January / 1};
  for (std::uint32_t v = 0; v < visits; ++v) {
    // The care history draws from the same key with salts from 0x51000 up, so visit numbers must
    // stay below that to keep the two apart.
    const std::uint32_t h = mix(key, v);
    const std::string date = dateOf(first + days{static_cast<int>((v * 3653u / (visits ? visits : 1)) + h % 60)});
    w.encounter(checkUp, date);
    for (std::size_t s = 0; s < vitalSigns.size(); ++s) {
      const VitalSign& vital = vitalSigns[s];
      const int value = vital.base + static_cast<int>(mix(h, static_cast<std::uint32_t>(s)) % vital.spread);
      w.observation(vital.code, "vital-signs", date, quantityJson(std::to_string(value), vital.unit, vital.ucumCode));
    }
  }
}

// Which screening rows the panel has for the patient, and the cervical
// row's last completed date.
void noteRow(synthetic_fhir::CarePatient& care, std::string_view site, std::optional<std::chrono::sys_days> done) {
  // Other sites, LUNG among them, leave `care` unchanged.
  if (site == "BREAST") care.breastRow = true;
  else if (site == "CRC") care.colorectalRow = true;
  else if (site == "CERVICAL") {
    care.cervicalRow = true;
    // Empty when the row has no readable completed date. The flag is set all the same, and the
    // care history then adds no cervical test at all.
    care.cervicalTestDay = done;
  }
}

}  // namespace

// Patient numbers run on across panels: number `panelSize` is index 0 of the panel built from the
// next seed.
void writeFhirResources(const FhirExportOptions& options, const ResourceSink& sink) {
  for (std::uint32_t k = 0; k < options.patients; ++k) {
    const std::uint32_t panelNumber = k / panelSize;
    const int index = static_cast<int>(k % panelSize);
    const std::uint32_t seed = options.seed + panelNumber;
    // The rows and the patient must come from the same seed, or `row.patientIndex` would point at
    // someone else.
    const PanelPtr panel = buildPanel(seed);
    const Patient patient = synthesizePatient(index, seed);
    // The first panel keeps the workbench's own ids and MRNs; later ones get
    // ids and MRNs of their own.
    const std::string id = panelNumber == 0 ? std::string(patientIdFor(index))
                                            : std::string(patientIdFor(index)) + "-s" + std::to_string(seed);
    // `k` does not restart with each panel, so no two patients of the later panels share a number.
    const std::string mrn = panelNumber == 0 ? std::string(patientMrnFor(index)) : std::to_string(300001 + k);
    writePatient(patient, id, mrn, departmentNames[index % 5], sink);

    ResourceWriter w(sink, id);
    // Uses the starting seed, not the panel's own: `k` already differs for each patient of a run,
    // so their keys differ too.
    const std::uint32_t key = k ^ (options.seed * 2654435761u);
    // A birth date that does not parse becomes 1970-01-01, which the care history then takes for
    // the patient's age.
    synthetic_fhir::CarePatient care{
        key, patient.sex, std::chrono::year_month_day{parseDay(patient.birthDate).value_or(std::chrono::sys_days{})}};
    std::string lastVisit;
    for (const QueueRow& row : panel->allRows) {
      if (row.patientIndex != index) continue;
      // The first row with an encounter date decides; later rows do not replace it, even with a
      // more recent date.
      if (auto visit = row.lastEncounter.text(); visit && lastVisit.empty()) lastVisit = std::string(*visit);
      const std::string_view site = row.siteCode();
      const auto done = row.lastEvidenceOn.text();
      // Comes before the skip below, so that a row with no completed test still keeps the care
      // history from inventing one.
      noteRow(care, site, done ? parseDay(*done) : std::nullopt);
      if (!done) continue;
      const std::string date(*done);
      if (site == "BREAST") w.observation(mammogram, "imaging", date, "");
      else if (site == "CRC") w.procedure(colonoscopy, date);
      else if (site == "CERVICAL")
        w.observation(papTest, "laboratory", date,
                      R"("valueString":"Negative for intraepithelial lesion or malignancy")");
      else if (site == "LUNG") w.procedure(lowDoseCt, date);
    }
    if (!lastVisit.empty()) w.encounter(annualVisit, lastVisit);
    // The fixed date stands in only for the smoking and laboratory entries; a patient without a
    // last visit gets no annual visit.
    const std::string chartDate = lastVisit.empty() ? "2025-06-01" : lastVisit;
    writeSmoking(w, patient.ehr, chartDate);
    if (const auto& labs = patient.ehr.hepaticLabs) {
      w.observation(ast, "laboratory", chartDate, quantityJson(std::to_string(labs->astUPerL), "U/L", "U/L"));
      w.observation(alt, "laboratory", chartDate, quantityJson(std::to_string(labs->altUPerL), "U/L", "U/L"));
      w.observation(platelets, "laboratory", chartDate,
                    quantityJson(std::to_string(labs->platelets10e9PerL), "10*9/L", "10*9/L"));
    }
    writeRoutineHistory(w, key, options.routineVisits);
    writeCareHistory(w, care);
  }
}

}  // namespace tavrin
