#include "panels/panel_measure_summary.h"

namespace tavrin::desktop {

std::vector<MeasureSummary> summarizeMeasures(const LoadedPanel& panel, const measures::MeasurePeriod& period) {
  std::vector<MeasureSummary> list;
  for (measures::MeasureId id : measures::allMeasures) {
    // Kept on the panel, for the work queue filtered to one of the populations.
    const std::shared_ptr<const PopulationMembers> members = panel.populationMembers(id, period);
    long long openGaps = 0;
    for (const measures::GapRow& row : panel.rows) openGaps += row.measure == id && isActionable(row.status);
    list.push_back({id, members->counts, openGaps});
  }
  return list;
}

}  // namespace tavrin::desktop
