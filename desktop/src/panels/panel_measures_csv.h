#pragma once
// The Measures summary of an imported panel as a CSV file.
#include <nlohmann/json.hpp>

#include "panels/library_panel.h"
#include "panels/panel_file.h"

namespace tavrin::desktop {

// panel_measures_export {period?} (see periodArgument): one record per
// measure, breast, colorectal, cervical and lung, under the header
// "Measure,Title,Period start,Period end,Initial population,Denominator,
// Denominator exclusion,Numerator,Performance rate,Open gaps", with the
// numbers panel_measures answers; the rate a decimal fraction with four
// digits, empty for an empty denominator. RFC 4180 with formulas made inert,
// every record ending in CRLF. Suggested as
// "tavrin-measures-<period start>-to-<period end>.csv".
PanelFile panelMeasuresCsv(const LoadedPanel& panel, const nlohmann::json& args);

}  // namespace tavrin::desktop
