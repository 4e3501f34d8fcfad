#pragma once
// The measures over an imported panel as the bridge answers them: each
// measure's populations and performance rate for a period, and a measure's
// per-patient CSV or FHIR MeasureReport bundle to save.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/bridge_error.h"
#include "panels/library_panel.h"
#include "panels/panel_arguments.h"
#include "panels/panel_file.h"
#include "tavrin/measures/measure_result.h"

namespace tavrin::desktop {

// The measurement period of `period`: "YYYY" (a calendar year from 1900), or
// {start, end} (YYYY-MM-DD, start not after end); when left out, the
// calendar year of the worklist's day. Nothing, with the complaint, otherwise.
std::optional<measures::MeasurePeriod> periodArgument(const nlohmann::json& args, std::int32_t asOf,
                                                      BridgeError& error);

// panel_measures {period?} → {asOf, period: {start, end}, measures:
// [{measure, title, siteCode, initialPopulation, denominator,
//   denominatorExclusion, numerator, performanceRate, openGaps}…]}: breast,
// colorectal, cervical and lung over every patient with every fact, as
// `tavrin-panel measure` counts them; the rate null for an empty denominator;
// openGaps the measure's actionable rows of the worklist as of `asOf`.
PanelReply panelMeasures(const LoadedPanel& panel, const nlohmann::json& args);

// What panel_measure_export {measure, period?, format: "csv"|"fhir"} saves:
// the bytes `tavrin-panel measure --format csv|fhir` writes for the measure
// and period, and the file name suggested for them.
using MeasureExport = PanelFile;
MeasureExport panelMeasureExport(const LoadedPanel& panel, const nlohmann::json& args);

}  // namespace tavrin::desktop
