#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tavrin/base/text_arena.h"
#include "tavrin/patients/patient.h"
#include "tavrin/patients/random_stream.h"
#include "tavrin/rows/queue_row.h"

namespace tavrin {

// Each builder that takes the row stream makes exactly the draws that the
// row's draw order reserves for it, and no other.

std::string_view riskContextText(const ScreeningSite& site, ScreeningStatus status, const Patient& patient,
                                 RandomStream& rowStream, std::uint32_t seed, TextArena& arena);

std::string_view naReasonText(const ScreeningSite& site, char sex);

InlineList<const EvidenceSource*, 4> buildEvidenceSources(const ScreeningSite& site, ScreeningStatus status,
                                                          const DateText& lastEvidenceOn, RandomStream& rowStream,
                                                          TextArena& arena);

const WhyDue* buildWhyDue(const ScreeningSite& site, const Patient& patient, ScreeningStatus status,
                          RandomStream& rowStream, TextArena& arena);

std::string_view actionabilityNote(const ScreeningSite& site, ScreeningStatus status, char sex);

}  // namespace tavrin
