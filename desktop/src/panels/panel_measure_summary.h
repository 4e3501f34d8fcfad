#pragma once
// Each measure's sums over an imported panel for a period, as panel_measures
// answers them and panel_measures_export writes them.
#include <vector>

#include "panels/library_panel.h"
#include "tavrin/imported/measure_report.h"
#include "tavrin/measures/measure_result.h"

namespace tavrin::desktop {

struct MeasureSummary {
  measures::MeasureId measure;
  imported::PopulationCounts counts;  // over every patient with every fact
  long long openGaps = 0;             // the measure's actionable rows of the worklist
};

// Breast, colorectal, cervical and lung, in that order.
std::vector<MeasureSummary> summarizeMeasures(const LoadedPanel& panel, const measures::MeasurePeriod& period);

}  // namespace tavrin::desktop
