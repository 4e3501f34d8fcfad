/*
 * Produces the wording of a queue row in two stages. The draw functions take numbers from the
 * row's random stream while the row is being built, and the compose functions later turn the
 * stored numbers into text without touching the stream. A draw function and its compose function
 * therefore have to agree on the cases that use a number, or the row's later draws shift. Composed
 * text is a view of a literal, of a string built once per process, or of arena memory, so treat it
 * as living no longer than the arena.
 */
#include "tavrin/rows/row_narratives.h"

#include <array>
#include <cctype>
#include <charconv>

#include "site_texts.h"
#include "tavrin/risk/chart_calculators.h"
#include "tavrin/rows/row_synthesis.h"

namespace tavrin {
namespace {

// Decimal text of a small integer, kept on the caller's stack.
struct IntText {
  // Twelve characters are enough for any 32-bit value: the longest, -2147483648, takes eleven.
  char buffer[12];
  std::size_t length;
  explicit IntText(int value) {
    length = static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
  }
  // The view points into this object's own buffer, so it has to be used before the object goes
  // away.
  std::string_view view() const { return {buffer, length}; }
};

}  // namespace

// The early returns mirror the cases that composeRiskContext settles before its SKIN text, so the
// stream moves just when the count will be shown. The other cases return 0 and leave the stream
// where it was.
int drawSkinEpisodes(const ScreeningSite& site, ScreeningStatus status, RandomStream& rowStream) {
  if (status == ScreeningStatus::na || site.category == SiteCategory::notPopulationScreening) return 0;
  if (site.code != "SKIN" || calculatorsFor(site.code)) return 0;
  return 1 + rowStream.nextBelow(6);
}

// True for exactly the cases in which composeRiskContext reaches riskSummary and needs a patient.
// QueueRow::riskContext passes a null patient when this is false, so a change to the order of the
// tests there has to be made here too.
bool riskContextReadsChart(const ScreeningSite& site, ScreeningStatus status) {
  if (status == ScreeningStatus::na || site.category == SiteCategory::notPopulationScreening) return false;
  const SiteCalculators* calculators = calculatorsFor(site.code);
  return calculators && !(status == ScreeningStatus::satisfied && !calculators->satisfiedContext.empty());
}

// The rules run from the general to the specific: na, then no population screening, then
// calculators, then the sentence for the site's code. BREAST with status na gets the registry
// sentence even though it has calculators. The patient may be null only where
// riskContextReadsChart is false, and skinEpisodes matters only for SKIN.
std::string_view composeRiskContext(const ScreeningSite& site, ScreeningStatus status, const Patient* patient,
                                    int skinEpisodes, std::uint32_t seed, TextArena& arena) {
  if (status == ScreeningStatus::na) return "Not applicable for this patient profile per registry sex / anatomy rules.";
  if (site.category == SiteCategory::notPopulationScreening) return siteTexts(site).notScreenedContext;

  // A site with calculators shows its summary, unless its record says otherwise.
  if (const SiteCalculators* calculators = calculatorsFor(site.code)) {
    if (status == ScreeningStatus::satisfied && !calculators->satisfiedContext.empty())
      return calculators->satisfiedContext;
    const std::optional<std::string_view> summary = riskSummary(site.code, *patient, seed, arena);
    // An empty summary counts as none, and the fallbacks are then tried in order: the calculators'
    // own text, then the site's shared one.
    if (summary && !summary->empty()) return *summary;
    if (!calculators->noSummaryContext.empty()) return calculators->noSummaryContext;
    return siteTexts(site).calculatorFallbackContext;
  }

  const std::string_view code = site.code;
  if (code == "CERVICAL") {
    // Among the sentences chosen by code, this is the one that varies with the status.
    if (status == ScreeningStatus::unknown)
      return "Hysterectomy or prior excision history not coded; ASCCP pathway pending clarification.";
    return "Primary HPV / cytology screening interval per USPSTF 2018 \u00b7 ASCCP management tables in chart (demo).";
  } else if (code == "PROSTATE") {
    return "Shared decision visit + PSA trajectory \u00b7 PBCG biopsy risk context (demo).";
  } else if (code == "SKIN") {
    const IntText episodes(skinEpisodes);
    return arena.concat(
        {"QSkin / skin exam cadence \u00b7 sunburn episodes ", episodes.view(), " (structured history, demo)."});
  } else if (code == "ENDOMETRIAL") {
    return "Lynch\u2011spectrum documentation \u00b7 PREMM5 probability referenced in genetics note (demo).";
  } else if (code == "OVARIAN") {
    return "Average-risk USPSTF D: no screening test; high-risk program documentation only (demo).";
  } else if (code == "PANCREATIC") {
    return "Familial risk tier per PancPRO-equivalent documentation in genetics (demo).";
  } else if (code == "GASTRIC") {
    return "H pylori test-and-treat where indicated \u00b7 OLGA staging referenced if EGD exists (demo).";
  }
  return siteTexts(site).calculatorFallbackContext;
}

// Sex exclusion is tested first, so TESTICULAR for F names the recorded sex, while TESTICULAR for
// M gets the no-pathway reason. What remains is an na that came from the status draw.
std::string_view naReasonText(const ScreeningSite& site, char sex) {
  const SiteTexts& texts = siteTexts(site);
  if (isSexExcluded(site, sex)) return texts.sexExcludedReason;
  if (site.category == SiteCategory::notPopulationScreening) return texts.noPathwayReason;
  return texts.notApplicableReason;
}

namespace {

// A site's own evidence entry, listed when its draw passes the threshold.
struct SiteEvidence {
  std::string_view siteCode;
  // The draw has to be strictly above this, so a draw of exactly 0.25 leaves the CRC entry out.
  double threshold;
  EvidenceSource entry;
};

// Null means the site has no entry, which drawEvidence also takes as a sign not to draw. A
// returned pointer goes into the static table and stays valid, so rows can share the entry without
// copying it.
const SiteEvidence* siteEvidenceFor(std::string_view siteCode) {
  static const std::array<SiteEvidence, 3> table{{
      {"BREAST",
       0.22,
       {EvidenceConfidence::structured,
        "Mammography \u2014 confirmed via Quest Diagnostics interface \u00b7 LOINC 24606-6 (breast mammography "
        "composite), final read on file (demo).",
        "24606-6", makeDateText(2023, 8, 14)}},
      {"LUNG",
       0.28,
       {EvidenceConfidence::structured,
        "LDCT \u2014 radiology result ingested \u00b7 CPT 71271; impression legible in media + discrete coding "
        "(demo).",
        std::nullopt, makeDateText(2022, 5, 10)}},
      {"CRC",
       0.25,
       {EvidenceConfidence::structured,
        "FIT result \u2014 LabCorp HL7 ORU \u00b7 LOINC 29771-3 (FIT) negative, interface confirmed (demo).", "29771-3",
        makeDateText(2024, 1, 22)}},
  }};
  for (const SiteEvidence& evidence : table)
    if (evidence.siteCode == siteCode) return &evidence;
  return nullptr;
}

}  // namespace

// Takes two draws, or three for BREAST, LUNG and CRC, whatever the status, so an na row advances
// the stream as far as a due one. For CRC, draws of 0.40, 0.10 and 0.60 set the report and scanned
// bits and leave the site bit clear, since 0.10 is not above 0.25.
std::uint8_t drawEvidence(const ScreeningSite& site, RandomStream& rowStream) {
  std::uint8_t drawn = 0;
  if (rowStream.next() > 0.32) drawn |= evidenceDrawnReport;
  // Only a site with its own entry draws for it.
  if (const SiteEvidence* own = siteEvidenceFor(site.code))
    if (rowStream.next() > own->threshold) drawn |= evidenceDrawnSite;
  if (rowStream.next() > 0.55) drawn |= evidenceDrawnScanned;
  return drawn;
}

// The order is fixed: registry, report, site, scanned. One permanent entry and three optional ones
// fill the capacity of four, so a further kind of evidence needs a larger list here and in the
// row. The pointers lead to static entries or into the arena.
InlineList<const EvidenceSource*, 4> composeEvidenceSources(const ScreeningSite& site, ScreeningStatus status,
                                                            const DateText& lastEvidenceOn, std::uint8_t drawn,
                                                            TextArena& arena) {
  static const EvidenceSource scannedReport{
      EvidenceConfidence::unknown,
      "Historical scanning / PDF-only colonoscopy report \u2014 date & CPT not coded discretely; human "
      "reconciliation required (demo).",
      std::nullopt, DateText{}};

  const SiteTexts& texts = siteTexts(site);
  InlineList<const EvidenceSource*, 4> list;
  list.push_back(&texts.registryEvidence);

  if (drawn & evidenceDrawnReport) {
    // lastEvidenceDate can also give a date to rows that are not satisfied, so the status is
    // tested as well; those rows get the questionnaire entry.
    if (!lastEvidenceOn.isNull() && status == ScreeningStatus::satisfied) {
      const std::string_view summary =
          arena.concat({"Last ", texts.lowerShortLabel, " event ", *lastEvidenceOn.text(),
                        " \u2014 attested via patient portal; discrete procedure not yet matched (demo)."});
      // This entry belongs to one row, so it is stored in the arena beside its summary. The event
      // date appears only in the text, while the entry's own date is fixed.
      list.push_back(arena.make(
          EvidenceSource{EvidenceConfidence::patientReported, summary, std::nullopt, makeDateText(2025, 11, 18)}));
    } else {
      list.push_back(&texts.questionnaireEvidence);
    }
  }
  // drawEvidence sets this bit only after finding an entry, so the lookup is not null as long as
  // the bits were drawn for the same site.
  if (drawn & evidenceDrawnSite) list.push_back(&siteEvidenceFor(site.code)->entry);
  if (drawn & evidenceDrawnScanned) list.push_back(&scannedReport);
  return list;
}

// Status outranks category: an ordered KIDNEY row reads as an open order, and the no-test note is
// left for statuses such as due. The shared narratives in site_texts.cpp are built from these
// notes too.
std::string_view actionabilityNote(const ScreeningSite& site, ScreeningStatus status, char) {
  if (status == ScreeningStatus::unknown)
    return "Insufficient structured data to classify; reconcile problem list, genetics, and procedures.";
  if (status == ScreeningStatus::ordered) return "Order exists; await result or document completion to clear the gap.";
  if (site.category == SiteCategory::notPopulationScreening)
    return "No population screening test to complete; capture shared decision and risk documentation.";
  return "Eligible interval has elapsed without qualifying negative screening documentation.";
}

namespace {

// The closing parts of the LUNG, BREAST and CRC narratives, which follow the age.
struct SiteNarrativeTails {
  std::array<std::array<std::string, 3>, 2> lung;  // by sex, then smoking phrase
  // One string is enough because a male BREAST row is na and gets no narrative.
  std::string breast;
  std::array<std::string, 2> colorectal;  // by sex
};

// This array and the next run in parallel, since one index picks both the phrase within the
// sentence and the capitalised criterion: 0 for documented, 1 for current, 2 for former.
constexpr std::array<std::string_view, 3> smokingPhrases{"smoking history documented", "current smoker",
                                                         "former smoker (quit within eligibility window)"};
constexpr std::array<std::string_view, 3> smokingCriteria{"Smoking history documented", "Current smoker",
                                                          "Former smoker (quit within eligibility window)"};

// Built on the first call and kept until the program ends, which lets a WhyDue hold views of these
// strings instead of copies.
const SiteNarrativeTails& siteNarrativeTails() {
  static const SiteNarrativeTails tails = [] {
    SiteNarrativeTails t;
    for (int sex = 0; sex < 2; ++sex) {
      const std::string letter = sex == 0 ? "F" : "M";
      for (std::size_t phrase = 0; phrase < smokingPhrases.size(); ++phrase)
        t.lung[sex][phrase] = letter + " \u2014 Lung CT screening due. Criteria met: \u226520 pack-year history, " +
                              std::string(smokingPhrases[phrase]) +
                              ", age within USPSTF LDCT band (Grade B, 2021). Last LDCT: none on record after "
                              "cross-system reconciliation.";
      t.colorectal[sex] = letter +
                          " \u2014 Colorectal cancer screening due. FIT / mt-sDNA / colonoscopy continuum not closed "
                          "in consolidated evidence layer.";
    }
    t.breast =
        "F \u2014 Breast cancer screening due. Biennial mammography interval recommendation not satisfied in "
        "reconciled imaging results.";
    return t;
  }();
  return tails;
}

// The numbers are positions in noteStatuses in site_texts.cpp, so both orders have to change
// together. composeWhyDue has already turned away rows that are not actionable, which leaves
// overdue for 3.
int noteIndex(ScreeningStatus status) {
  switch (status) {
    case ScreeningStatus::unknown: return 0;
    case ScreeningStatus::ordered: return 1;
    case ScreeningStatus::due: return 2;
    default: return 3;
  }
}

constexpr std::array<std::string_view, 3> breastCriteria{"Female average-risk pathway per USPSTF 2024 framing (demo)",
                                                         "No qualifying mammogram after computed due date",
                                                         "Tyrer\u2013Cuzick used contextually where documented"};
constexpr std::array<std::string_view, 2> colorectalCriteria{
    "Interval elapsed per ruleset v2026.1", "PREMM5 / genetics cues reviewed when family history triggers (demo)"};

}  // namespace

// Draws only when the site's draws read the chart and the chart has no value of its own. The
// drawsReadChart test is needed because patientRows may leave the chart empty for other sites; an
// empty chart would otherwise cost a draw and shift the due date and the score.
int drawPackYears(const ScreeningSite& site, const Patient& patient, ScreeningStatus status, RandomStream& rowStream) {
  if (!isActionable(status) || !drawsReadChart(site) || patient.ehr.packYears) return 0;
  return 20 + rowStream.nextBelow(30);
}

// Splits the narrative into a head made for this row and a tail shared between rows. The head
// stops after the age and the tail opens with the sex letter, so a head ending in 79 and a tail
// starting with M read as 79M. drawnPackYears must come from drawPackYears for the same patient,
// site and status.
const WhyDue* composeWhyDue(const ScreeningSite& site, const Patient& patient, ScreeningStatus status,
                            int drawnPackYears, TextArena& arena) {
  if (!isActionable(status)) return nullptr;

  // Calling front() on an empty name is undefined, so a space takes its place. The two characters
  // have no terminator, hence the explicit length below.
  const char initial[2] = {patient.familyName.empty() ? ' ' : patient.familyName.front(), '.'};
  const IntText age(patient.age);
  const int sex = patient.sex == 'F' ? 0 : 1;
  const std::string_view code = site.code;
  const SiteNarrativeTails& tails = siteNarrativeTails();
  WhyDue why;
  why.narrativeHead = arena.concat({patient.givenName, " ", std::string_view(initial, 2), ", ", age.view()});

  if (code == "LUNG") {
    const ChartRecord& chart = patient.ehr;
    const int packYears = chart.packYears ? *chart.packYears : drawnPackYears;
    // A status other than current or former, never included, gets the neutral phrase 0.
    const std::size_t phrase = chart.smokingStatus == "current" ? 1 : chart.smokingStatus == "former" ? 2 : 0;
    why.narrativeTail = tails.lung[sex][phrase];
    const std::array<std::string_view, 3> criteria{
        arena.concat({IntText(packYears).view(), " pack-years (structured EHR tobacco hx)"}), smokingCriteria[phrase],
        arena.concat({"Age ", age.view(), " within demo cohort screening band (50\u201380y)"})};
    // The array is local, so its list of views is copied into the arena before the function
    // returns.
    why.criteriaMet = arena.copy(std::span<const std::string_view>(criteria));
    why.guidelineCitation = "USPSTF lung cancer screening \u2014 final recommendation statement 2021 (Grade B).";
  } else if (code == "BREAST") {
    why.narrativeTail = tails.breast;
    why.criteriaMet = breastCriteria;
    why.guidelineCitation = "USPSTF breast cancer screening \u2014 final 2024 recommendation.";
  } else if (code == "CRC") {
    why.narrativeTail = tails.colorectal[sex];
    why.criteriaMet = colorectalCriteria;
    why.guidelineCitation = "USPSTF colorectal cancer screening \u2014 final 2021.";
  } else {
    const SiteTexts& texts = siteTexts(site);
    // The sentence is already composed for each sex and note: an ordered row for a man takes tail
    // [1][1].
    why.narrativeTail = texts.genericNarrativeTails[sex][noteIndex(status)];
    why.criteriaMet = texts.genericCriteria;
    why.guidelineCitation = site.evidenceAnchor;
  }
  return arena.make(why);
}

}  // namespace tavrin
