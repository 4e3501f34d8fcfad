/*
 * Evaluates a measure for each patient of a panel and writes the outcome as CSV or as a FHIR
 * bundle. runMeasure stores the raw results in the panel's order and sums them through reported,
 * which settles how the populations nest. Both writers apply reported again to each raw result, so
 * their patient rows agree with the sums. They match results to patients by position, so a run
 * must be written with the panel it was made from.
 */
#include "tavrin/imported/measure_report.h"

#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "tavrin/measures/evaluate_measure.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::imported {
namespace {

using measures::MeasureId;
// Fields in the order written.
using Json = nlohmann::ordered_json;

Json populationJson(const char* code, long long count) {
  return Json{
      {"code",
       {{"coding",
         Json::array({{{"system", "http://terminology.hl7.org/CodeSystem/measure-population"}, {"code", code}}})}}},
      {"count", count}};
}

Json groupJson(const PopulationCounts& c, bool withScore) {
  // Json::array is spelled out because nlohmann's JSON turns a braced list of pairs that each
  // begin with a string into an object.
  Json group{{"population", Json::array({populationJson("initial-population", c.initialPopulation),
                                         populationJson("denominator", c.denominator),
                                         populationJson("denominator-exclusion", c.exclusion),
                                         populationJson("numerator", c.numerator)})}};
  // With nobody left in the denominator there is no rate, and the score is left out rather than
  // written as zero.
  if (withScore && c.rate()) group["measureScore"] = {{"value", *c.rate()}};
  return Json::array({group});
}

}  // namespace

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
  // Reached only by an id without a case above. The pointers are then null, and
  // measureReportBundle builds a std::string from url, so a new measure needs its own case.
  return {};
}

Populations reported(const measures::MeasureResult& r) {
  const bool ip = r.initialPopulation;
  // Each flag is cut down by the one before it, whatever the raw result says. A patient with
  // denominator and numerator set but no initial population is reported in none; an excluded
  // patient stays in the denominator but loses the numerator.
  const bool denominator = ip && r.denominator;
  const bool exclusion = denominator && r.denominatorExclusion;
  return {ip, denominator, exclusion, denominator && !exclusion && r.numerator};
}

void PopulationCounts::add(const Populations& p) {
  // A bool adds 0 or 1, so each sum is a number of patients.
  initialPopulation += p.initialPopulation;
  denominator += p.denominator;
  exclusion += p.exclusion;
  numerator += p.numerator;
}

std::optional<double> PopulationCounts::rate() const {
  const long long base = denominator - exclusion;
  // Keeps the division from a zero base. A denominator of 100 with 10 exclusions and a numerator
  // of 45 gives 45 / 90 = 0.5.
  if (base <= 0) return std::nullopt;
  return static_cast<double>(numerator) / static_cast<double>(base);
}

MeasureRun runMeasure(MeasureId id, const record::RecordPanel& panel, const measures::ValueSetIndex& valueSets,
                      measures::MeasurePeriod period) {
  MeasureRun run{id, period, {}, {}};
  run.results.reserve(panel.patients.size());
  for (const record::PatientRecord& p : panel.patients) {
    // The raw result is stored, not the reported flags: its reason is needed for the CSV.
    run.results.push_back(measures::evaluateMeasure(id, p, valueSets, period));
    run.counts.add(reported(run.results.back()));
  }
  return run;
}

std::string measureCsv(const MeasureRun& run, const record::RecordPanel& panel) {
  std::string csv =
      csvRecord({"id", "initialPopulation", "denominator", "denominatorExclusion", "numerator", "reason"});
  const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  for (std::size_t i = 0; i < run.results.size(); ++i) {
    const Populations pop = reported(run.results[i]);
    csv += csvRecord({panel.patients[i].id, flag(pop.initialPopulation), flag(pop.denominator), flag(pop.exclusion),
                      flag(pop.numerator), run.results[i].reason});
  }
  return csv;
}

std::string measureReportBundle(const MeasureRun& run, const record::RecordPanel& panel) {
  // Individual reports per patient and one summary report, as the Data
  // Exchange for Quality Measures guide shapes them, in one collection.
  const MeasureCanonical canonical = canonicalOf(run.measure);
  // FHIR writes a canonical reference to a given version as the URL, a bar and the version.
  const std::string measureRef = std::string(canonical.url) + "|" + canonical.version;
  // The period as the measures evaluate it: from the first day's start to
  // the last day's last millisecond, in UTC, as the published test cases
  // give the Measurement Period.
  const std::string start = record::dayText(run.period.firstDay) + "T00:00:00.000Z";
  const std::string end = record::dayText(run.period.lastDay) + "T23:59:59.999Z";
  const auto text = [](const Json& value) {
    // An indent of -1 keeps the text on one line. The replace handler puts U+FFFD in place of
    // invalid UTF-8, where the default handler would throw and lose the whole bundle.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  // A large panel's individual reports differ only in their id, subject and
  // group: the rest of their text, and the group of each of the few ways a
  // patient can be counted, are written once.
  const std::string measureText = R"(,"measure":)" + text(measureRef);
  // A fragment that starts with its own comma, to be set after an earlier field of the report.
  const std::string periodText = R"(,"period":)" + text({{"start", start}, {"end", end}});
  // Keyed by the four reported flags. Their nesting allows five combinations: none, initial
  // population only, denominator, denominator with exclusion, and denominator with numerator.
  std::map<std::tuple<bool, bool, bool, bool>, std::string> groupTexts;
  std::string bundle = R"({"resourceType":"Bundle","type":"collection","entry":[)";
  for (std::size_t i = 0; i < run.results.size(); ++i) {
    const Populations pop = reported(run.results[i]);
    std::string& group = groupTexts[{pop.initialPopulation, pop.denominator, pop.exclusion, pop.numerator}];
    // operator[] inserts an empty text for a new combination, and a written group is never empty,
    // so empty means not yet written.
    if (group.empty()) {
      PopulationCounts one;
      one.add(pop);
      group = text(groupJson(one, false));
    }
    // The report's id comes from the patient's position, the first being individual-1. The patient
    // id goes through text, which adds the quotes and escapes what JSON requires. The closing
    // comma is right for the last patient too, because the summary entry follows.
    bundle += R"({"resource":{"resourceType":"MeasureReport","id":"individual-)" + std::to_string(i + 1) +
              R"(","status":"complete","type":"individual")" + measureText + R"(,"subject":{"reference":)" +
              text("Patient/" + panel.patients[i].id) + "}" + periodText + R"(,"group":)" + group + "}},";
  }
  // Written for an empty panel as well, where it is the only entry, with zero counts and no score.
  // measureRef goes in as a plain string here, since the whole object is escaped once by text.
  bundle += text({{"resource",
                   {{"resourceType", "MeasureReport"},
                    {"id", "summary"},
                    {"status", "complete"},
                    {"type", "summary"},
                    {"measure", measureRef},
                    {"period", {{"start", start}, {"end", end}}},
                    {"group", groupJson(run.counts, true)}}}});
  return bundle + "]}\n";
}

}  // namespace tavrin::imported
