#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrin/base/text_arena.h"
#include "tavrin/patients/patient.h"
#include "tavrin/registry/screening_status.h"
#include "tavrin/registry/site_registry.h"
#include "tavrin/risk/calculator.h"
#include "tavrin/risk/calculator_registry.h"

namespace tavrin {

struct DrilldownInput {
  std::string_view label;
  std::string_view value;
};

// What a row shows of its site's calculators. Texts live in the panel's arena
// or in the constant calculator records.
struct CalculatorDrilldown {
  std::string_view calculatorId;
  std::string_view version;
  std::string_view lastValidated;
  std::optional<bool> licenseRequired;
  std::string_view modelLabel;
  std::string_view organization;
  std::span<const DrilldownInput> inputs;
  std::optional<double> numericScore;
  std::string_view tierLabel;
  std::optional<std::string_view> percentileNote;
  std::string_view rationale;
  std::span<const std::string_view> warnings;
  std::string_view display;
};

// Pattern tests: a text matches when it contains one of the alternatives,
// ASCII letters compared without case.
using Pattern = std::initializer_list<std::string_view>;
bool matchesPattern(std::string_view text, Pattern pattern);
int countFamilyHistory(const Patient& patient, Pattern pattern);
bool hasComorbidity(const Patient& patient, Pattern pattern);
bool hasRiskNote(const Patient& patient, Pattern pattern);

// The inputs a site's calculators read from the chart, or nothing.
std::optional<CalculatorInputs> calculatorInputs(std::string_view siteCode, const Patient& patient);

// The chart's labs, or values derived from the seed when it has none.
HepaticLabs filledHepaticLabs(const ChartRecord& chart, std::uint32_t seed);
ChartRecord fillHepaticLabs(const ChartRecord& chart, std::uint32_t seed);

std::string calculatorRationale(std::string_view calculatorId, std::string_view display);

CalculatorDrilldown runCalculator(const Calculator& calculator, const CalculatorInputs& inputs, TextArena& arena);

// The drill-down of an actionable row of a site with calculators, else null.
const CalculatorDrilldown* buildDrilldown(const ScreeningSite& site, const Patient& patient, ScreeningStatus status,
                                          std::uint32_t seed, TextArena& arena);

// The one-line summary of a site in calculatorRegistry when its chart gives the inputs; null otherwise.
std::optional<std::string_view> riskSummary(std::string_view siteCode, const Patient& patient, std::uint32_t seed,
                                            TextArena& arena);

}  // namespace tavrin
