/*
 * Writes the measure summaries of an imported panel as CSV text. The period is settled first, and
 * its two days then go into each measure's record and into the suggested file name. The counts
 * come from the same summaries that the JSON answer uses, so the two agree for the same panel and
 * period.
 */
#include "panels/panel_measures_csv.h"

#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "panels/panel_measure_summary.h"
#include "panels/panel_measures_json.h"
#include "tavrin/imported/measure_report.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::desktop {
namespace {

// Four digits after the point, whatever the process's locale.
std::string rateText(std::optional<double> rate) {
  // An empty field keeps a missing rate apart from a true zero, which is written 0.0000.
  if (!rate) return {};
  char digits[32];
  // to_chars writes no terminating null, so the text is cut at the returned end; 0.5 gives
  // "0.5000".
  const auto end = std::to_chars(digits, digits + sizeof digits, *rate, std::chars_format::fixed, 4).ptr;
  return std::string(digits, end);
}

// One record, ending in CRLF.
void appendRecord(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out += ',';
    first = false;
    appendCsvField(out, field);
  }
  out += "\r\n";
}

}  // namespace

PanelFile panelMeasuresCsv(const LoadedPanel& panel, const nlohmann::json& args) {
  PanelFile made;
  const std::optional<measures::MeasurePeriod> period = periodArgument(args, panel.asOf, made.error);
  if (!period) return made;
  const std::string start = record::dayText(period->firstDay), end = record::dayText(period->lastDay);
  std::string& out = made.bytes;
  appendRecord(out, {"Measure", "Title", "Period start", "Period end", "Initial population", "Denominator",
                     "Denominator exclusion", "Numerator", "Performance rate", "Open gaps"});
  for (const MeasureSummary& m : summarizeMeasures(panel, *period)) {
    const imported::PopulationCounts& c = m.counts;
    // The temporary strings made here live until the call ends, so the views in the list stay
    // valid while the fields are appended.
    appendRecord(out, {measures::measureName(m.measure), imported::canonicalOf(m.measure).title, start, end,
                       std::to_string(c.initialPopulation), std::to_string(c.denominator), std::to_string(c.exclusion),
                       std::to_string(c.numerator), rateText(c.rate()), std::to_string(m.openGaps)});
  }
  made.suggestedName = "tavrin-measures-" + start + "-to-" + end + ".csv";
  return made;
}

}  // namespace tavrin::desktop
