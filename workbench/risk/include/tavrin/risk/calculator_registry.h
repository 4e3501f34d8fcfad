#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrin/base/text_arena.h"
#include "tavrin/patients/patient.h"
#include "tavrin/risk/calculator.h"

namespace tavrin {

struct CalculatorDrilldown;

// Everything the engine knows of a site with calculators. The calculators and the
// functions live in the site's model file; the records are listed in calculatorRegistry.
struct SiteCalculators {
  std::string_view siteCode;
  const Calculator* primary;    // gives the drill-down
  const Calculator* secondary;  // null when the site has one calculator
  // The calculators' inputs as the chart gives them; nothing when the chart lacks what they need.
  std::optional<CalculatorInputs> (*chartInputs)(const Patient& patient);
  // The drill-down and the summary read the chart with its liver labs filled from the seed.
  bool fillsHepaticLabs;
  // The one-line summary of the patient's chart; nothing when the chart does not give one.
  std::optional<std::string_view> (*summary)(const Patient& patient, TextArena& arena);
  // Changes the site makes to its primary calculator's drill-down; null when none.
  void (*refineDrilldown)(CalculatorDrilldown& drill, const CalculatorInputs& inputs, TextArena& arena);
  // A satisfied row's risk context, shown instead of the summary; empty: the summary.
  std::string_view satisfiedContext;
  // The risk context of a row without a summary; empty: the site's generic calculator text.
  std::string_view noSummaryContext;
};

extern const std::array<SiteCalculators, 4> calculatorRegistry;
const SiteCalculators* calculatorsFor(std::string_view siteCode);

}  // namespace tavrin
