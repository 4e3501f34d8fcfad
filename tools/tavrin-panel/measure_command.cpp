#include "measure_command.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "gap_row_text.h"
#include "imported_panel.h"
#include "panel_json.h"
#include "tavrin/measures/evaluate_measure.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/record/fhir_date.h"
#include "text_output.h"

namespace tavrin {
namespace {

using measures::MeasureId;
using measures::MeasureResult;

// The canonical URL and version each measure reports under.
struct MeasureCanonical {
  const char* url;
  const char* version;
  const char* title;
};

MeasureCanonical canonicalOf(MeasureId id) {
  switch (id) {
    case MeasureId::breast:
      return {"https://madie.cms.gov/Measure/CMS125FHIRBreastCancerScreening", "0.4.000",
              "Breast Cancer Screening (CMS125 FHIR 0.4.000)"};
    case MeasureId::colorectal:
      return {"https://madie.cms.gov/Measure/CMS130FHIRColorectalCancerScreening", "0.4.000",
              "Colorectal Cancer Screening (CMS130 FHIR 0.4.000)"};
    case MeasureId::cervical:
      return {"https://madie.cms.gov/Measure/CMS124FHIRCervicalCancerScreening", "0.4.000",
              "Cervical Cancer Screening (CMS124 FHIR 0.4.000)"};
    case MeasureId::lung:
      return {"https://tavrin.health/Measure/USPSTFLungCancerScreening", "2021", "Lung Cancer Screening (USPSTF 2021)"};
  }
  return {};
}

int usage(std::ostream& err, const std::string& message) {
  err << "tavrin-panel: " << message
      << "\nusage: tavrin-panel measure --db PANEL --measure breast|colorectal|cervical|lung [--period YYYY]\n"
         "                            [--valuesets FILE] [--format table|csv|json|fhir]\n";
  return 2;
}

struct Counts {
  long long initialPopulation = 0, denominator = 0, exclusion = 0, numerator = 0;
  // Numerator over the denominator less its exclusions; null when that is empty.
  std::optional<double> rate() const {
    const long long base = denominator - exclusion;
    if (base <= 0) return std::nullopt;
    return static_cast<double>(numerator) / static_cast<double>(base);
  }
};

// A measure's populations as reported: each only within the one before it,
// and the numerator only for a denominator patient who is not excluded.
struct Populations {
  bool initialPopulation, denominator, exclusion, numerator;
};

Populations reported(const MeasureResult& r) {
  const bool ip = r.initialPopulation;
  const bool denominator = ip && r.denominator;
  const bool exclusion = denominator && r.denominatorExclusion;
  return {ip, denominator, exclusion, denominator && !exclusion && r.numerator};
}

Json populationJson(const char* code, long long count) {
  return Json{
      {"code",
       {{"coding",
         Json::array({{{"system", "http://terminology.hl7.org/CodeSystem/measure-population"}, {"code", code}}})}}},
      {"count", count}};
}

Json groupJson(const Counts& c, bool withScore) {
  Json group{{"population", Json::array({populationJson("initial-population", c.initialPopulation),
                                         populationJson("denominator", c.denominator),
                                         populationJson("denominator-exclusion", c.exclusion),
                                         populationJson("numerator", c.numerator)})}};
  if (withScore && c.rate()) group["measureScore"] = {{"value", *c.rate()}};
  return Json::array({group});
}

std::string rateText(const Counts& c) {
  if (!c.rate()) return "none (empty denominator)";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", *c.rate() * 100.0);
  return text;
}

}  // namespace

int runMeasureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string db, valueSets, format = "table";
  std::optional<MeasureId> measure;
  int year = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option != "--db" && option != "--measure" && option != "--period" && option != "--valuesets" &&
        option != "--format")
      return usage(err, "unknown option '" + option + "' for measure");
    if (i + 1 >= args.size()) return usage(err, "missing value for " + option);
    const std::string& value = args[++i];
    if (option == "--db") db = value;
    else if (option == "--valuesets") valueSets = value;
    else if (option == "--measure") {
      measure = measures::measureFromName(value);
      if (!measure) return usage(err, "unknown measure '" + value + "' (breast, colorectal, cervical or lung)");
    } else if (option == "--period") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), year);
      if (ec != std::errc() || end != value.data() + value.size() || value.size() != 4 || year < 1900)
        return usage(err, "--period takes a year (YYYY), not '" + value + "'");
    } else {
      if (value != "table" && value != "csv" && value != "json" && value != "fhir")
        return usage(err, "unknown format '" + value + "' (table, csv, json or fhir)");
      format = value;
    }
  }
  if (db.empty()) return usage(err, "measure needs --db PANEL");
  if (!measure) return usage(err, "measure needs --measure breast|colorectal|cervical|lung");
  if (year == 0) year = std::stoi(record::dayText(today()).substr(0, 4));

  std::string error;
  auto imported = openImportedPanel(db, valueSets, error);
  if (!imported) {
    err << "tavrin-panel: " << error << '\n';
    return 1;
  }
  const record::RecordPanel& panel = imported->panel;
  const measures::MeasurePeriod period = measures::MeasurePeriod::calendarYear(year);
  const std::string start = record::dayText(period.firstDay), end = record::dayText(period.lastDay);
  const MeasureCanonical canonical = canonicalOf(*measure);

  std::vector<MeasureResult> results;
  results.reserve(panel.patients.size());
  Counts counts;
  for (const record::PatientRecord& p : panel.patients) {
    results.push_back(measures::evaluateMeasure(*measure, p, imported->valueSets, period));
    const Populations pop = reported(results.back());
    counts.initialPopulation += pop.initialPopulation;
    counts.denominator += pop.denominator;
    counts.exclusion += pop.exclusion;
    counts.numerator += pop.numerator;
  }

  if (format == "json") {
    Json patients = Json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
      const Populations pop = reported(results[i]);
      patients.push_back({{"id", panel.patients[i].id},
                          {"initialPopulation", pop.initialPopulation},
                          {"denominator", pop.denominator},
                          {"denominatorExclusion", pop.exclusion},
                          {"numerator", pop.numerator},
                          {"reason", results[i].reason}});
    }
    Json summary{{"initialPopulation", counts.initialPopulation},
                 {"denominator", counts.denominator},
                 {"denominatorExclusion", counts.exclusion},
                 {"numerator", counts.numerator},
                 {"performanceRate", counts.rate() ? Json(*counts.rate()) : Json(nullptr)}};
    out << dumpJson(Json{{"measure", std::string(measures::measureName(*measure))},
                         {"period", {{"start", start}, {"end", end}}},
                         {"patients", patients},
                         {"summary", summary}})
        << '\n';
    return 0;
  }
  if (format == "fhir") {
    // Individual reports per patient and one summary report, as the Data
    // Exchange for Quality Measures guide shapes them, in one collection.
    const std::string measureRef = std::string(canonical.url) + "|" + canonical.version;
    Json entries = Json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
      const Populations pop = reported(results[i]);
      Counts one{pop.initialPopulation, pop.denominator, pop.exclusion, pop.numerator};
      entries.push_back({{"resource",
                          {{"resourceType", "MeasureReport"},
                           {"id", "individual-" + std::to_string(i + 1)},
                           {"status", "complete"},
                           {"type", "individual"},
                           {"measure", measureRef},
                           {"subject", {{"reference", "Patient/" + panel.patients[i].id}}},
                           {"period", {{"start", start}, {"end", end}}},
                           {"group", groupJson(one, false)}}}});
    }
    entries.push_back({{"resource",
                        {{"resourceType", "MeasureReport"},
                         {"id", "summary"},
                         {"status", "complete"},
                         {"type", "summary"},
                         {"measure", measureRef},
                         {"period", {{"start", start}, {"end", end}}},
                         {"group", groupJson(counts, true)}}}});
    out << dumpJson(Json{{"resourceType", "Bundle"}, {"type", "collection"}, {"entry", entries}}) << '\n';
    return 0;
  }
  if (format == "csv") {
    out << csvRecord({"id", "initialPopulation", "denominator", "denominatorExclusion", "numerator", "reason"});
    for (std::size_t i = 0; i < results.size(); ++i) {
      const Populations pop = reported(results[i]);
      const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
      out << csvRecord({panel.patients[i].id, flag(pop.initialPopulation), flag(pop.denominator), flag(pop.exclusion),
                        flag(pop.numerator), results[i].reason});
    }
    return 0;
  }
  out << canonical.title << " \u00b7 period " << start << " \u2013 " << end << '\n'
      << "Initial population " << groupThousands(counts.initialPopulation) << " \u00b7 denominator "
      << groupThousands(counts.denominator) << " \u00b7 exclusions " << groupThousands(counts.exclusion)
      << " \u00b7 numerator " << groupThousands(counts.numerator) << " \u00b7 performance rate " << rateText(counts)
      << "\n\n";
  std::vector<std::vector<std::string>> cells;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Populations pop = reported(results[i]);
    if (!pop.initialPopulation) continue;
    const auto mark = [](bool b) { return std::string(b ? "yes" : "no"); };
    cells.push_back({displayName(panel.patients[i]) + "  " + panel.patients[i].mrn, mark(pop.denominator),
                     mark(pop.exclusion), mark(pop.numerator), results[i].reason});
  }
  if (cells.empty()) out << "No patient is in the initial population.\n";
  else out << textTable({"PATIENT", "DENOMINATOR", "EXCLUDED", "NUMERATOR", "REASON"}, cells);
  return 0;
}

}  // namespace tavrin
