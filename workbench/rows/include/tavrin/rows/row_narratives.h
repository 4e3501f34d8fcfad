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

// Each draw function takes from the row stream exactly the draws that the
// row's draw order reserves for its text, and no other; the compose functions
// make the text from those draws later, when it is first read.

// SKIN's sunburn episodes (1–6) for the risk context; 0, without a draw, for every other row.
int drawSkinEpisodes(const ScreeningSite& site, ScreeningStatus status, RandomStream& rowStream);
// True when the risk context is the site's calculator summary, which reads the patient's chart.
bool riskContextReadsChart(const ScreeningSite& site, ScreeningStatus status);
// `patient` is read only when riskContextReadsChart; it may be null otherwise.
std::string_view composeRiskContext(const ScreeningSite& site, ScreeningStatus status, const Patient* patient,
                                    int skinEpisodes, std::uint32_t seed, TextArena& arena);

std::string_view naReasonText(const ScreeningSite& site, char sex);

// The evidenceDrawn* bits of the optional entries whose draws passed.
std::uint8_t drawEvidence(const ScreeningSite& site, RandomStream& rowStream);
InlineList<const EvidenceSource*, 4> composeEvidenceSources(const ScreeningSite& site, ScreeningStatus status,
                                                            const DateText& lastEvidenceOn, std::uint8_t drawn,
                                                            TextArena& arena);

// LUNG's pack-years for an actionable row whose chart has none (20–49); 0, without a draw, otherwise.
// The only draw, and with it the only why-due text, that reads the chart: a row
// of another site is drawn and described without it.
constexpr bool drawsReadChart(const ScreeningSite& site) { return site.code == "LUNG"; }
int drawPackYears(const ScreeningSite& site, const Patient& patient, ScreeningStatus status, RandomStream& rowStream);
const WhyDue* composeWhyDue(const ScreeningSite& site, const Patient& patient, ScreeningStatus status,
                            int drawnPackYears, TextArena& arena);

std::string_view actionabilityNote(const ScreeningSite& site, ScreeningStatus status, char sex);

}  // namespace tavrin
