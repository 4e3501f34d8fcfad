#pragma once
#include <string>
#include <string_view>

#include "tavrin/panel/queue_row.h"
#include "tavrin/registry/site_registry.h"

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
};

const SiteTexts& siteTexts(const ScreeningSite& site);

}  // namespace tavrin
