/*
 * Builds the sentences that depend on a site and not on a patient, once for the whole registry on
 * the first request. compose fills the strings of one site, then siteTexts adds the evidence
 * records and criteria that refer to them. Rows receive views and pointers into this table, so it
 * has to stay unchanged once it is built.
 */
#include "site_texts.h"

#include <array>
#include "tavrin/base/ascii_case.h"

#include "tavrin/rows/queue_row.h"
#include "tavrin/rows/row_narratives.h"
#include "tavrin/rows/row_synthesis.h"

namespace tavrin {
namespace {

std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

SiteTexts compose(const ScreeningSite& s) {
  SiteTexts t;
  // A site with a grade must also have a year and a recommendation, since both are dereferenced
  // without a check. A site without a grade shows its evidence anchor.
  t.guidelineRef = s.uspstfGrade ? join({"USPSTF Grade ", *s.uspstfGrade, " (", std::to_string(*s.uspstfYear),
                                         ") \u2014 ", *s.uspstfRecommendation})
                                 : std::string(s.evidenceAnchor);
  // Meant for the middle of a sentence; Liver / HCC becomes liver / hcc.
  t.lowerShortLabel = toLowerAscii(s.shortLabel);
  t.registryEvidenceSummary =
      join({"Registry ruleset \u00b7 ", s.shortLabel,
            " eligibility evaluated against Epic problem list, orders, and Tavrin reconciliation "
            "index (demo)."});
  t.questionnaireEvidenceSummary = join({"Patient questionnaire: \"had ", s.shortLabel,
                                         " screening\" \u2014 unverified against outside imaging / lab feeds (demo)."});
  t.notScreenedContext = join({s.evidenceAnchor,
                               ". Queue tracks documentation of counseling and risk factors\u2014not a screening "
                               "completion."});
  t.calculatorFallbackContext =
      join({s.calculatorName, " referenced in prevention note; structured data incomplete for this row (demo)."});
  // Only one sex can be excluded from a site, so the reason names the other one.
  std::string_view excludedSex = s.sexApplicable == "F" ? "M" : "F";
  t.sexExcludedReason = join({"N/A \u2014 ", s.shortLabel, " not applicable for recorded sex (", excludedSex,
                              "); registry uses anatomy-based eligibility."});
  t.noPathwayReason =
      join({"N/A \u2014 ", s.shortLabel, ": no general population screening pathway per ", s.evidenceAnchor, "."});
  t.notApplicableReason =
      join({"N/A \u2014 ", s.shortLabel, ": pathway not applicable for this patient per registry rules (demo)."});
  t.anchorCriterion = join({"Active guideline anchor: ", s.evidenceAnchor});
  // The order has to match noteIndex in row_narratives.cpp, which picks a tail by position: 0 for
  // unknown, 1 for ordered, 2 for due, 3 for overdue.
  constexpr ScreeningStatus noteStatuses[4] = {ScreeningStatus::unknown, ScreeningStatus::ordered, ScreeningStatus::due,
                                               ScreeningStatus::overdue};
  for (int sex = 0; sex < 2; ++sex)
    for (int note = 0; note < 4; ++note)
      t.genericNarrativeTails[sex][note] =
          join({sex == 0 ? "F" : "M", " \u2014 ", s.shortLabel, " pathway actionable under registry rules: ",
                actionabilityNote(s, noteStatuses[note], sex == 0 ? 'F' : 'M')});
  return t;
}

}  // namespace

// Entry i holds the texts of siteRegistry[i], so a reference into the registry becomes a position
// by pointer subtraction, without a search. The local static is initialised once even when several
// threads call at the same time.
const SiteTexts& siteTexts(const ScreeningSite& site) {
  static const std::array<SiteTexts, siteCount> all = [] {
    std::array<SiteTexts, siteCount> out;
    for (std::size_t i = 0; i < siteCount; ++i) {
      out[i] = compose(siteRegistry[i]);
      // The records point at their own strings, so they are made once the texts are in place.
      out[i].registryEvidence = {EvidenceConfidence::structured, out[i].registryEvidenceSummary, std::nullopt,
                                 makeDateText(2026, 5, 1)};
      out[i].questionnaireEvidence = {EvidenceConfidence::patientReported, out[i].questionnaireEvidenceSummary,
                                      std::nullopt, makeDateText(2025, 11, 18)};
      out[i].genericCriteria = {out[i].anchorCriterion,
                                "Incomplete structured documentation or conflicting external results"};
    }
    return out;
  }();
  const ScreeningSite* first = siteRegistry.data();
  if (&site >= first && &site < first + siteCount) return all[static_cast<std::size_t>(&site - first)];
  // A copy of a registry site (not the entry itself) is found by its code.
  const int index = siteIndexOf(site.code);
  // A code that siteIndexOf does not find gets the texts of entry 0, so the returned reference is
  // valid in that case too.
  return all[static_cast<std::size_t>(index < 0 ? 0 : index)];
}

std::string_view QueueRow::guidelineRef() const { return siteTexts(*site).guidelineRef; }

}  // namespace tavrin
