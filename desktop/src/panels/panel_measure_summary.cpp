#include "panels/panel_measure_summary.h"

namespace tavrin::desktop {

std::vector<MeasureSummary> summarizeMeasures(const LoadedPanel& panel, const measures::MeasurePeriod& period) {
  std::vector<MeasureSummary> list;
  for (measures::MeasureId id : measures::allMeasures) {
    const imported::MeasureRun run = imported::runMeasure(id, panel.record(), panel.imported.valueSets, period);
    long long openGaps = 0;
    for (const measures::GapRow& row : panel.rows) openGaps += row.measure == id && isActionable(row.status);
    list.push_back({id, run.counts, openGaps});
  }
  return list;
}

}  // namespace tavrin::desktop
