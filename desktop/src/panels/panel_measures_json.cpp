/*
 * Reads the period argument and answers with the measures over a loaded panel, either as a JSON
 * summary of them all or as one measure's export file. Both ways go through periodArgument, which
 * fills the error when it returns nothing, so callers only pass that error on. The export checks
 * its arguments before it runs the measure, then picks the writer by format.
 */
#include "panels/panel_measures_json.h"

#include "panels/panel_measure_summary.h"
#include "tavrin/base/calendar_day.h"
#include "tavrin/imported/measure_report.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/measures/sex_reading.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;
using measures::MeasureId;
using measures::MeasurePeriod;

const char* const periodForms = "period must be a year as \"YYYY\" or {start, end} with days as YYYY-MM-DD";

// The day number of a YYYY-MM-DD text. The type is checked first because get_ref throws on a value
// that is not a string.
std::optional<std::int32_t> dayOf(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::optional<Day> day = parseDay(value.get_ref<const std::string&>());
  return day ? std::optional(dayNumberOf(*day)) : std::nullopt;
}

// The period as it stands in a file name: 2024-01-01 to 2024-12-31 gives "2024", while 2024-04-01
// to 2025-03-31 gives "2024-04-01-to-2025-03-31".
std::string periodName(const MeasurePeriod& period) {
  const std::string start = record::dayText(period.firstDay), end = record::dayText(period.lastDay);
  const MeasurePeriod year = MeasurePeriod::calendarYear(record::yearMonthDay(period.firstDay).year);
  if (year.firstDay == period.firstDay && year.lastDay == period.lastDay) return start.substr(0, 4);
  return start + "-to-" + end;
}

}  // namespace

std::optional<MeasurePeriod> periodArgument(const Json& args, std::int32_t asOf, BridgeError& error) {
  const auto it = args.find("period");
  // An explicit null counts as left out, so both take the calendar year that holds asOf.
  if (it == args.end() || it->is_null()) return MeasurePeriod::calendarYear(record::yearMonthDay(asOf).year);
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // Exactly four digits are required before stoi runs, so it can neither throw nor stop at
    // trailing text. "1899" passes here but fails the next test and falls through to the general
    // complaint.
    const bool digits = text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits && std::stoi(text) >= 1900) return MeasurePeriod::calendarYear(std::stoi(text));
  } else if (it->is_object() && it->contains("start") && it->contains("end")) {
    const std::optional<std::int32_t> start = dayOf((*it)["start"]), end = dayOf((*it)["end"]);
    // Equal days are accepted and make a period of one day.
    if (start && end && *start <= *end) return MeasurePeriod{*start, *end};
    if (start && end) {
      error = {ErrorCode::badArgument, "period", "the period's start must not be after its end"};
      return std::nullopt;
    }
  }
  // Reached by every other form: a wrong type, a bad year, a missing start or end, or a day that
  // does not parse.
  error = {ErrorCode::badArgument, "period", periodForms};
  return std::nullopt;
}

PanelReply panelMeasures(const LoadedPanel& panel, const Json& args) {
  BridgeError error;
  const std::optional<MeasurePeriod> period = periodArgument(args, panel.asOf, error);
  if (!period) return panelRefusal(error);
  Json list = Json::array();
  // Counted once for the whole panel, not per measure; an empty summary is answered as null below.
  const std::string sexReading = measures::sexReadingSummary(measures::countSexReadings(panel.record()));
  for (const MeasureSummary& m : summarizeMeasures(panel, *period)) {
    const imported::PopulationCounts& c = m.counts;
    list.push_back({{"measure", measures::measureName(m.measure)},
                    {"title", imported::canonicalOf(m.measure).title},
                    {"siteCode", imported::measureSiteCode(m.measure)},
                    {"initialPopulation", c.initialPopulation},
                    {"denominator", c.denominator},
                    {"denominatorExclusion", c.exclusion},
                    {"numerator", c.numerator},
                    {"performanceRate", c.rate() ? Json(*c.rate()) : Json(nullptr)},
                    {"openGaps", m.openGaps}});
  }
  return {true,
          {{"asOf", record::dayText(panel.asOf)},
           {"period", {{"start", record::dayText(period->firstDay)}, {"end", record::dayText(period->lastDay)}}},
           {"measures", std::move(list)},
           {"sexReading", sexReading.empty() ? Json(nullptr) : Json(sexReading)}}};
}

MeasureExport panelMeasureExport(const LoadedPanel& panel, const Json& args) {
  MeasureExport made;
  const std::optional<std::string> name = textArgument(args, "measure");
  // A missing name and an unknown one both end as nothing here, so they share one complaint.
  const std::optional<MeasureId> measure = name ? measures::measureFromName(*name) : std::nullopt;
  if (!measure) {
    made.error = {ErrorCode::badArgument, "measure", "measure must be one of breast, colorectal, cervical, lung"};
    return made;
  }
  // Format has no default, unlike period: leaving it out is refused.
  const std::optional<std::string> format = textArgument(args, "format");
  if (!format || (*format != "csv" && *format != "fhir")) {
    made.error = {ErrorCode::badArgument, "format", "format must be \"csv\" or \"fhir\""};
    return made;
  }
  const std::optional<MeasurePeriod> period = periodArgument(args, panel.asOf, made.error);
  if (!period) return made;
  const imported::MeasureRun run = imported::runMeasure(*measure, panel.record(), panel.imported.valueSets, *period);
  // The shared stem gives "breast-measure-2024.csv" or "breast-measure-2024-report.json" for the
  // breast measure over 2024.
  const std::string stem = std::string(measures::measureName(*measure)) + "-measure-" + periodName(*period);
  if (*format == "csv") {
    made.suggestedName = stem + ".csv";
    made.bytes = imported::measureCsv(run, panel.record());
  } else {
    made.suggestedName = stem + "-report.json";
    made.bytes = imported::measureReportBundle(run, panel.record());
  }
  return made;
}

}  // namespace tavrin::desktop
