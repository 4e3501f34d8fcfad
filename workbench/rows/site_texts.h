#pragma once
#include <array>
#include <string>
#include <string_view>

#include "tavrin/registry/site_registry.h"
#include "tavrin/rows/queue_row.h"

namespace tavrin {

// Texts that depend on the site alone, composed once and shared by every row.
struct SiteTexts {
  std::string guidelineRef;
  std::string lowerShortLabel;
  std::string registryEvidenceSummary;
  std::string questionnaireEvidenceSummary;
  EvidenceSource registryEvidence;
  EvidenceSource questionnaireEvidence;
  std::string notScreenedContext;  // the risk context of sites without population screening
  std::string calculatorFallbackContext;
  std::string sexExcludedReason;
  std::string noPathwayReason;
  std::string notApplicableReason;
  std::string anchorCriterion;
  std::array<std::string_view, 2> genericCriteria;
  // " — {shortLabel} pathway actionable under registry rules: {note}" after
  // the sex letter, by sex (F, M) and actionability note.
  std::array<std::array<std::string, 4>, 2> genericNarrativeTails;
};

const SiteTexts& siteTexts(const ScreeningSite& site);

}  // namespace tavrin
