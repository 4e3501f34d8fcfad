#include "tavrin/risk/risk_summary.h"

namespace tavrin {

std::optional<std::string_view> riskSummary(std::string_view, const Patient&, std::uint32_t, TextArena&) {
  return std::nullopt;  // calculators arrive with the risk layer
}

}  // namespace tavrin
