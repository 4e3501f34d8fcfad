#pragma once
#include <optional>
#include <string_view>

#include "tavrin/risk/chart_calculators.h"

namespace tavrin {

// How each site's calculators use a chart; defined in the site's model file and
// named by its record in calculatorRegistry.

std::optional<CalculatorInputs> lungChartInputs(const Patient& patient);
std::optional<std::string_view> lungSummary(const Patient& patient, TextArena& arena);
void refineLungDrilldown(CalculatorDrilldown& drill, const CalculatorInputs& inputs, TextArena& arena);

std::optional<CalculatorInputs> breastChartInputs(const Patient& patient);
std::optional<std::string_view> breastSummary(const Patient& patient, TextArena& arena);
void refineBreastDrilldown(CalculatorDrilldown& drill, const CalculatorInputs& inputs, TextArena& arena);

std::optional<CalculatorInputs> colorectalChartInputs(const Patient& patient);
std::optional<std::string_view> colorectalSummary(const Patient& patient, TextArena& arena);

std::optional<CalculatorInputs> liverChartInputs(const Patient& patient);
std::optional<std::string_view> liverSummary(const Patient& patient, TextArena& arena);

}  // namespace tavrin
