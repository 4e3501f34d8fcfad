/*
 * Runs one measure over an imported panel for one calendar year and prints it in one of four
 * formats. The options are checked first, so a usage error returns 2 before a panel is opened; a
 * panel that cannot be opened returns 1. The run's results and counts then go to the chosen
 * format: JSON and the table are put together here, CSV and FHIR by the imported library. Results
 * and patients are matched by index, so neither list may be reordered or filtered alone.
 */
#include "measure_command.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "local_day.h"
#include "panel_json.h"
#include "tavrin/imported/imported_panel.h"
#include "tavrin/imported/measure_report.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/measures/evaluate_measure.h"
#include "tavrin/measures/sex_reading.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/record/fhir_date.h"
#include "text_output.h"

namespace tavrin {
namespace {

using imported::PopulationCounts;
using imported::Populations;
using imported::reported;
using measures::MeasureId;
using measures::MeasureResult;

// Hands back the status 2, so a caller can report the mistake and leave in one statement.
int usage(std::ostream& err, const std::string& message) {
  err << "tavrin-panel: " << message
      << "\nusage: tavrin-panel measure --db PANEL --measure breast|colorectal|cervical|lung [--period YYYY]\n"
         "                            [--valuesets FILE] [--format table|csv|json|fhir]\n";
  return 2;
}

// The rate is a fraction that may be absent: 0.4567 becomes 45.7%, while an absent rate gets
// words, since 0.0% would read as a measured result.
std::string rateText(const PopulationCounts& c) {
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
  // Starts at 1 because args[0] is the command word. Each option takes one value, and the body
  // moves i past it; an option given twice keeps its last value.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option != "--db" && option != "--measure" && option != "--period" && option != "--valuesets" &&
        option != "--format")
      return usage(err, "unknown option '" + option + "' for measure");
    // Tested before i is advanced, so the read of the value stays in range when an option is the
    // last word.
    if (i + 1 >= args.size()) return usage(err, "missing value for " + option);
    const std::string& value = args[++i];
    if (option == "--db") db = value;
    else if (option == "--valuesets") valueSets = value;
    else if (option == "--measure") {
      measure = measures::measureFromName(value);
      if (!measure) return usage(err, "unknown measure '" + value + "' (breast, colorectal, cervical or lung)");
    } else if (option == "--period") {
      // from_chars stops at the first character it cannot use, so the whole text must have been
      // consumed: 20x5 parses as 20 and is refused. The length test stops 02025, and the lower
      // bound stops 0000 and -999, which are also four characters long.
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
  // An accepted --period is at least 1900, so 0 can only mean that none was given. The first four
  // characters of a day's text are its year.
  if (year == 0) year = std::stoi(record::dayText(today()).substr(0, 4));

  std::string error;
  auto opened = imported::openImportedPanel(db, valueSets, error);
  if (!opened) {
    err << "tavrin-panel: " << error << '\n';
    return 1;
  }
  // Refers into opened, which therefore has to live until the output is written.
  const record::RecordPanel& panel = opened->panel;
  const imported::MeasureRun run =
      imported::runMeasure(*measure, panel, opened->valueSets, measures::MeasurePeriod::calendarYear(year));
  const std::vector<MeasureResult>& results = run.results;
  const PopulationCounts& counts = run.counts;
  const std::string start = record::dayText(run.period.firstDay), end = record::dayText(run.period.lastDay);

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
    // performanceRate keeps its key with null when there is no rate. It is the plain fraction
    // here, where the table shows a percentage.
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
    out << imported::measureReportBundle(run, panel);
    return 0;
  }
  if (format == "csv") {
    out << imported::measureCsv(run, panel);
    return 0;
  }
  out << imported::canonicalOf(*measure).title << " \u00b7 period " << start << " \u2013 " << end << '\n'
      << "Initial population " << groupThousands(counts.initialPopulation) << " \u00b7 denominator "
      << groupThousands(counts.denominator) << " \u00b7 exclusions " << groupThousands(counts.exclusion)
      << " \u00b7 numerator " << groupThousands(counts.numerator) << " \u00b7 performance rate " << rateText(counts)
      << "\n";
  // The note on sex readings belongs to these two measures only, and an empty note prints no line.
  if (*measure == measures::MeasureId::breast || *measure == measures::MeasureId::cervical) {
    if (const std::string note = measures::sexReadingSummary(measures::countSexReadings(panel)); !note.empty())
      out << note << '\n';
  }
  out << '\n';
  std::vector<std::vector<std::string>> cells;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Populations pop = reported(results[i]);
    // The table drops patients outside the initial population, while the JSON lists all of them.
    // Only cells gets shorter, so i still fits both results and panel.patients.
    if (!pop.initialPopulation) continue;
    const auto mark = [](bool b) { return std::string(b ? "yes" : "no"); };
    cells.push_back({imported::displayName(panel.patients[i]) + "  " + panel.patients[i].mrn, mark(pop.denominator),
                     mark(pop.exclusion), mark(pop.numerator), results[i].reason});
  }
  if (cells.empty()) out << "No patient is in the initial population.\n";
  else out << textTable({"PATIENT", "DENOMINATOR", "EXCLUDED", "NUMERATOR", "REASON"}, cells);
  return 0;
}

}  // namespace tavrin
