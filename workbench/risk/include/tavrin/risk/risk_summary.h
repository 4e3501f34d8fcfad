#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrin/panel/patient.h"
#include "tavrin/panel/text_arena.h"

namespace tavrin {

// One-line calculator summary of a site with calculators, or null.
std::optional<std::string_view> riskSummary(std::string_view siteCode, const Patient& patient, std::uint32_t seed,
                                            TextArena& arena);

}  // namespace tavrin
