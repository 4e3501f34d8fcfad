// The time to compute the four measures and the worklist over an imported
// panel: the store is loaded once with the facts the measures read (timed on
// its own), then each figure is the median of five runs over every patient.
//
//     measures_bench PANEL.db [YEAR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tavrin/import/panel_store.h"
#include "tavrin/measures/default_value_sets.h"
#include "tavrin/measures/evaluate_measure.h"
#include "tavrin/measures/read_codings.h"
#include "tavrin/measures/worklist.h"
#include "tavrin/record/fhir_date.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double medianMs(F&& run) {
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrin;
  if (argc < 2) {
    std::fprintf(stderr, "usage: measures_bench PANEL.db [YEAR]\n");
    return 2;
  }
  const int year = argc > 2 ? std::stoi(argv[2]) : 2026;
  const measures::ValueSetIndex& valueSets = measures::defaultValueSets();
  const measures::ReadCodings read(valueSets);
  importer::LoadOptions options;
  options.acceptCoding = [&](std::string_view system, std::string_view code) { return read.contains(system, code); };

  const auto loadStart = Clock::now();
  importer::PanelLoad loaded = importer::loadPanel(argv[1], options);
  const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
  if (!loaded.panel) {
    std::fprintf(stderr, "measures_bench: %s\n", loaded.error.c_str());
    return 1;
  }
  const record::RecordPanel& panel = *loaded.panel;
  std::size_t facts = 0;
  for (const auto& p : panel.patients) facts += p.facts.size();
  std::printf("load: %zu patients, %zu facts the measures read, %.0f ms\n", panel.patients.size(), facts, loadMs);

  const measures::MeasurePeriod period = measures::MeasurePeriod::calendarYear(year);
  long long numerators = 0;
  const double allFour = medianMs([&] {
    for (measures::MeasureId id : measures::allMeasures)
      for (const auto& p : panel.patients) numerators += measures::evaluateMeasure(id, p, valueSets, period).numerator;
  });
  std::printf("all four measures, period %d: %.1f ms (goal <= 1000 ms)\n", year, allFour);
  const std::int32_t asOf = record::dayNumber(year, 12, 15);
  std::size_t rows = 0;
  const double worklist = medianMs([&] { rows = measures::worklistRows(panel, valueSets, asOf).size(); });
  std::printf("worklist as of %d-12-15: %zu rows, %.1f ms\n", year, rows, worklist);
  return numerators < 0;  // keeps the measured work from being optimised away
}
