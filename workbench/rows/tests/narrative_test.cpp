/*
 * Checks the wording of row narratives and how many random numbers the steps behind them take.
 * Small helpers pair a draw function with its compose function, and others flatten evidence and
 * criteria into strings for comparison. One group of tests reads whole rows generated for seed 0;
 * the others call the functions directly, with chosen patients and with streams searched for a
 * wanted draw. Where stream use matters, the tests compare the stream's state before and after,
 * because one draw too many or too few would change the later values of a real row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "stream_fixtures.h"
#include "tavrin/rows/row_narratives.h"
#include "tavrin/rows/row_synthesis.h"

namespace tavrin {
namespace {

// A text's draws and its composition at once, as a row makes them.
std::string_view riskContextText(const ScreeningSite& site, ScreeningStatus status, const Patient& patient,
                                 RandomStream& rowStream, std::uint32_t seed, TextArena& arena) {
  // The patient is passed in all cases, whereas a row passes null when riskContextReadsChart is
  // false. The draw is an argument, so it is finished before the text is composed.
  return composeRiskContext(site, status, &patient, drawSkinEpisodes(site, status, rowStream), seed, arena);
}

InlineList<const EvidenceSource*, 4> buildEvidenceSources(const ScreeningSite& site, ScreeningStatus status,
                                                          const DateText& lastEvidenceOn, RandomStream& rowStream,
                                                          TextArena& arena) {
  // Both calls have to get the same site, since composeEvidenceSources looks up the site's entry
  // again when the drawn bit is set.
  return composeEvidenceSources(site, status, lastEvidenceOn, drawEvidence(site, rowStream), arena);
}

const WhyDue* buildWhyDue(const ScreeningSite& site, const Patient& patient, ScreeningStatus status,
                          RandomStream& rowStream, TextArena& arena) {
  // The drawn value is 0 for rows that need none and for charts with pack-years of their own, and
  // composeWhyDue does not show it in those cases.
  return composeWhyDue(site, patient, status, drawPackYears(site, patient, status, rowStream), arena);
}

using testing::siteFor;
using testing::stateAfter;
using testing::streamWhere;

using S = ScreeningStatus;
using Strings = std::vector<std::string>;

using testing::dateOf;

// One evidence entry on one line: confidence | summary | loincCode | observedOn.
std::string line(std::string_view confidence, std::string_view summary, std::string_view loinc,
                 std::string_view observedOn) {
  // The callers write the word null for a missing code or date, so an absent value cannot be
  // mistaken for an empty one.
  return std::string(confidence) + " | " + std::string(summary) + " | " + std::string(loinc) + " | " +
         std::string(observedOn);
}

// Keeps the order of the list, so a comparison also checks the sequence registry, report, site,
// scanned.
Strings describe(const InlineList<const EvidenceSource*, 4>& list) {
  Strings out;
  for (const EvidenceSource* e : list)
    out.push_back(
        line(confidenceText(e->confidence), e->summary, e->loincCode.value_or("null"), dateOf(e->observedOn)));
  return out;
}

// The sentence is spelled out here and not taken from siteTexts, so a change of wording in compose
// makes the comparisons fail.
std::string registryEntry(std::string_view shortLabel) {
  return line("structured",
              "Registry ruleset \u00b7 " + std::string(shortLabel) +
                  " eligibility evaluated against Epic problem list, orders, and Tavrin reconciliation index (demo).",
              "null", "2026-05-01");
}

// Expected when the report gate is open, unless the row is satisfied and has a date; the HNSCC and
// LIVER cases below show that exception.
std::string questionnaireEntry(std::string_view shortLabel) {
  return line("patient_reported",
              "Patient questionnaire: \"had " + std::string(shortLabel) +
                  " screening\" \u2014 unverified against outside imaging / lab feeds (demo).",
              "null", "2025-11-18");
}

const std::string mammographyEntry =
    line("structured",
         "Mammography \u2014 confirmed via Quest Diagnostics interface \u00b7 LOINC 24606-6 (breast mammography "
         "composite), final read on file (demo).",
         "24606-6", "2023-08-14");
// The code field is null because this entry names a CPT code in its summary and carries no LOINC
// code.
const std::string ldctEntry = line(
    "structured",
    "LDCT \u2014 radiology result ingested \u00b7 CPT 71271; impression legible in media + discrete coding (demo).",
    "null", "2022-05-10");
const std::string fitEntry = line(
    "structured", "FIT result \u2014 LabCorp HL7 ORU \u00b7 LOINC 29771-3 (FIT) negative, interface confirmed (demo).",
    "29771-3", "2024-01-22");
// This entry does not depend on the site. It has neither a code nor a date, so the last two fields
// are null.
const std::string scannedEntry =
    line("unknown",
         "Historical scanning / PDF-only colonoscopy report \u2014 date & CPT not coded discretely; human "
         "reconciliation required (demo).",
         "null", "null");

constexpr std::string_view naContext = "Not applicable for this patient profile per registry sex / anatomy rules.";
// The second generic criterion, which does not vary by site; the first one carries the site's
// anchor.
constexpr std::string_view otherCriterion = "Incomplete structured documentation or conflicting external results";

// Copies the views into strings, so that they can be compared with a Strings list or picked out by
// position.
Strings criteria(const WhyDue& why) {
  Strings out;
  for (std::string_view c : why.criteriaMet) out.emplace_back(c);
  return out;
}

// The narratives of the seed-0 rows used as worked examples.
class SeedZeroNarrativeTest : public ::testing::Test {
 protected:
  // Builds all rows of one patient and returns the one with the given code. The reference goes
  // into rows_, which the next call clears, so a test must finish with one row before asking for
  // another.
  const QueueRow& row(int index, std::string_view code) {
    rows_.clear();
    patientRows(index, 0, arena_, rows_);
    for (const QueueRow& r : rows_)
      if (r.siteCode() == code) return r;
    // Records a failure without stopping the test. The first row is then returned because a
    // reference needs an object, and patientRows asks for at least four sites.
    ADD_FAILURE() << "no " << code << " row for index " << index;
    return rows_.front();
  }

 private:
  // Declared before rows_ so that it is destroyed after them; the rows keep a pointer to it and
  // views of its text.
  TextArena arena_;
  std::vector<QueueRow> rows_;
};

// Patient 0 is a man, so the sex rule sets na over whatever status was drawn. Evidence is drawn
// all the same: the report and mammography gates opened, and the scanned one stayed closed.
TEST_F(SeedZeroNarrativeTest, MaleBreastRowIsNotApplicableBySex) {
  const QueueRow& r = row(0, "BREAST");
  EXPECT_EQ(r.status, S::na);
  EXPECT_EQ(r.riskContext(), naContext);
  EXPECT_EQ(r.naRegistryReason,
            "N/A \u2014 Breast not applicable for recorded sex (M); registry uses anatomy-based eligibility.");
  EXPECT_EQ(r.whyDue(), nullptr);
  EXPECT_EQ(describe(r.evidenceSources()),
            (Strings{registryEntry("Breast"), questionnaireEntry("Breast"), mammographyEntry}));
}

// The generic reason shows that no sex rule applied, so na came from a status draw below 0.04 for
// a man. Both evidence gates stayed closed, which leaves the registry entry alone.
TEST_F(SeedZeroNarrativeTest, SkinRowMadeNotApplicableByTheStatusDraw) {
  const QueueRow& r = row(0, "SKIN");
  EXPECT_EQ(r.status, S::na);
  EXPECT_EQ(r.riskContext(), naContext);
  EXPECT_EQ(r.naRegistryReason,
            "N/A \u2014 Melanoma / skin: pathway not applicable for this patient per registry rules (demo).");
  EXPECT_EQ(describe(r.evidenceSources()), Strings{registryEntry("Melanoma / skin")});
}

// A site without population screening can still be due and actionable. The category changes the
// wording of the context and the note, but the row keeps its reasons, built from the generic
// criteria and the evidence anchor.
TEST_F(SeedZeroNarrativeTest, LeukemiaRowTracksDocumentationOnly) {
  const QueueRow& r = row(0, "LEUKEMIA");
  EXPECT_EQ(r.status, S::due);
  EXPECT_EQ(r.riskContext(),
            "No population\u2011based screening test. Queue tracks documentation of counseling and risk "
            "factors\u2014not a screening completion.");
  EXPECT_FALSE(r.naRegistryReason.has_value());
  ASSERT_NE(r.whyDue(), nullptr);
  EXPECT_EQ(r.whyDue()->narrative(),
            "Ana R., 79M \u2014 Leukemia pathway actionable under registry rules: No population screening test to "
            "complete; capture shared decision and risk documentation.");
  EXPECT_EQ(criteria(*r.whyDue()),
            (Strings{"Active guideline anchor: No population\u2011based screening test", std::string(otherCriterion)}));
  EXPECT_EQ(r.whyDue()->guidelineCitation, "No population\u2011based screening test");
}

// The chart has no pack-years, so the number is drawn: 46 is 20 plus a draw of 26. Without a
// current or former status the smoking phrase is the neutral one.
TEST_F(SeedZeroNarrativeTest, NeverSmokerLungRowDrawsPackYears) {
  const QueueRow& r = row(3, "LUNG");
  ASSERT_NE(r.whyDue(), nullptr);
  EXPECT_EQ(r.whyDue()->narrative(),
            "James M., 55M \u2014 Lung CT screening due. Criteria met: \u226520 pack-year history, smoking history "
            "documented, age within USPSTF LDCT band (Grade B, 2021). Last LDCT: none on record after "
            "cross-system reconciliation.");
  EXPECT_EQ(criteria(*r.whyDue()), (Strings{"46 pack-years (structured EHR tobacco hx)", "Smoking history documented",
                                            "Age 55 within demo cohort screening band (50\u201380y)"}));
  EXPECT_EQ(r.whyDue()->guidelineCitation,
            "USPSTF lung cancer screening \u2014 final recommendation statement 2021 (Grade B).");
  // The LDCT draw 0.1485 is not above 0.28.
  EXPECT_EQ(describe(r.evidenceSources()), (Strings{registryEntry("Lung"), questionnaireEntry("Lung"), scannedEntry}));
}

// One episode means a draw of 0, as the count is the draw plus 1. Due and overdue share the note
// quoted here, so the test does not pin down which of the two the row has.
TEST_F(SeedZeroNarrativeTest, SkinRowCountsSunburnEpisodes) {
  const QueueRow& r = row(5, "SKIN");
  EXPECT_EQ(r.riskContext(), "QSkin / skin exam cadence \u00b7 sunburn episodes 1 (structured history, demo).");
  ASSERT_NE(r.whyDue(), nullptr);
  EXPECT_EQ(r.whyDue()->narrative(),
            "Wei B., 27F \u2014 Melanoma / skin pathway actionable under registry rules: Eligible interval has elapsed "
            "without qualifying negative screening documentation.");
}

// The date 2024-03-12 comes from month 2 + 1 and day 4 + 8 in lastEvidenceDate. The label inside
// the sentence is the lower-case form.
TEST_F(SeedZeroNarrativeTest, SatisfiedRowQuotesItsEvidenceDate) {
  const QueueRow& r = row(2, "HNSCC");
  EXPECT_EQ(r.status, S::satisfied);
  EXPECT_EQ(r.whyDue(), nullptr);
  EXPECT_FALSE(r.naRegistryReason.has_value());
  EXPECT_EQ(r.riskContext(),
            "No USPSTF population screening; HPV vaccination primary prevention. Queue tracks documentation of "
            "counseling and risk factors\u2014not a screening completion.");
  // Entry 1 is read below, so the test has to stop here if the list holds the registry entry
  // alone.
  ASSERT_GE(r.evidenceSources().size(), 2u);
  EXPECT_EQ(describe(r.evidenceSources())[1],
            line("patient_reported",
                 "Last head & neck event 2024-03-12 \u2014 attested via patient portal; discrete procedure not yet "
                 "matched (demo).",
                 "null", "2025-11-18"));
}

// A site and a status with the text expected for them; the risk context and actionability tests
// share it.
struct ContextCase {
  std::string_view code;
  ScreeningStatus status;
  std::string_view expected;
};

// Every rule that does not depend on a calculator summary; none of them draws.
TEST(RiskContextTest, FixedTextsMakeNoDraw) {
  const std::string_view hpvText =
      "Primary HPV / cytology screening interval per USPSTF 2018 \u00b7 ASCCP management tables in chart (demo).";
  // The cases follow the order of the rules: na first, then sites without population screening,
  // then the satisfied texts of calculator sites, then the sentences chosen by code, and last the
  // shared fallback. CERVICAL appears three times because unknown alone changes its sentence.
  const std::vector<ContextCase> cases{
      {"BREAST", S::na, naContext},
      {"LUNG", S::na, naContext},
      {"SKIN", S::na, naContext},
      {"THYROID", S::satisfied,
       "USPSTF D: thyroid cancer screening not recommended. Queue tracks documentation of counseling and risk "
       "factors\u2014not a screening completion."},
      {"MYELOMA", S::ordered,
       "No USPSTF screening; SPEP/sFLC in symptomatic / high\u2011risk work\u2011ups. Queue tracks documentation of "
       "counseling and risk factors\u2014not a screening completion."},
      {"BREAST", S::satisfied,
       "Mammography on file within guideline interval \u00b7 Tyrer\u2013Cuzick context archived."},
      {"CRC", S::satisfied, "Colonoscopy or FIT documented within interval \u00b7 average / Lynch tier per chart."},
      {"CERVICAL", S::unknown,
       "Hysterectomy or prior excision history not coded; ASCCP pathway pending clarification."},
      {"CERVICAL", S::due, hpvText},
      {"CERVICAL", S::satisfied, hpvText},
      {"PROSTATE", S::overdue, "Shared decision visit + PSA trajectory \u00b7 PBCG biopsy risk context (demo)."},
      {"ENDOMETRIAL", S::ordered,
       "Lynch\u2011spectrum documentation \u00b7 PREMM5 probability referenced in genetics note (demo)."},
      {"OVARIAN", S::due, "Average-risk USPSTF D: no screening test; high-risk program documentation only (demo)."},
      {"PANCREATIC", S::unknown, "Familial risk tier per PancPRO-equivalent documentation in genetics (demo)."},
      {"GASTRIC", S::satisfied,
       "H pylori test-and-treat where indicated \u00b7 OLGA staging referenced if EGD exists (demo)."},
      {"ORAL", S::due,
       "Structured oral exam + ACS detection guidance (no single validated population calculator) referenced in "
       "prevention note; structured data incomplete for this row (demo)."},
      {"MESOTHELIOMA", S::overdue,
       "NIOSH asbestos exposure assessment (occupational, not average\u2011risk screen) referenced in prevention "
       "note; structured data incomplete for this row (demo)."},
  };
  // One patient serves all the cases, PROSTATE for a woman included, because these rules do not
  // look at the sex.
  const Patient patient = synthesizePatient(5, 0);
  TextArena arena;
  for (const ContextCase& c : cases) {
    // A new stream for each case ties a changed state to the case that caused it.
    RandomStream r = seededRandom(0, 123);
    const std::uint32_t before = r.state();
    EXPECT_EQ(riskContextText(siteFor(c.code), c.status, patient, r, 0, arena), c.expected)
        << c.code << " " << statusText(c.status);
    EXPECT_EQ(r.state(), before) << c.code << " " << statusText(c.status);
  }
}

// Tests both ends of the range: a draw of 0 must read as 1 episode and a draw of 5 as 6.
TEST(RiskContextTest, SkinDrawsOneToSixEpisodes) {
  const Patient patient = synthesizePatient(5, 0);
  TextArena arena;
  for (int drawn : {0, 5}) {
    // The stream found here has the wanted number as its next draw, which riskContextText then
    // takes itself.
    RandomStream r = streamWhere([&](RandomStream& s) { return s.nextBelow(6) == drawn; });
    const std::uint32_t afterOne = stateAfter(r, 1);
    EXPECT_EQ(riskContextText(siteFor("SKIN"), S::ordered, patient, r, 0, arena),
              "QSkin / skin exam cadence \u00b7 sunburn episodes " + std::to_string(drawn + 1) +
                  " (structured history, demo).");
    // Equal states show that the text cost exactly one draw.
    EXPECT_EQ(r.state(), afterOne);
  }
}

// TESTICULAR appears for both sexes to fix the order: F gets the sex reason although the site also
// has no pathway, and M gets the no-pathway reason. PROSTATE for M and MESOTHELIOMA pass both
// tests and reach the generic text.
TEST(NaReasonTest, SexRuleThenCategoryThenGeneric) {
  const std::vector<std::tuple<std::string_view, char, std::string_view>> cases{
      {"BREAST", 'M',
       "N/A \u2014 Breast not applicable for recorded sex (M); registry uses anatomy-based eligibility."},
      {"OVARIAN", 'M',
       "N/A \u2014 Ovarian not applicable for recorded sex (M); registry uses anatomy-based eligibility."},
      {"PROSTATE", 'F',
       "N/A \u2014 Prostate not applicable for recorded sex (F); registry uses anatomy-based eligibility."},
      {"TESTICULAR", 'F',
       "N/A \u2014 Testicular not applicable for recorded sex (F); registry uses anatomy-based eligibility."},
      {"TESTICULAR", 'M',
       "N/A \u2014 Testicular: no general population screening pathway per USPSTF D: screening not recommended."},
      {"HNSCC", 'M',
       "N/A \u2014 Head & neck: no general population screening pathway per No USPSTF population screening; HPV "
       "vaccination primary prevention."},
      {"PROSTATE", 'M', "N/A \u2014 Prostate: pathway not applicable for this patient per registry rules (demo)."},
      {"MESOTHELIOMA", 'M',
       "N/A \u2014 Mesothelioma: pathway not applicable for this patient per registry rules (demo)."},
  };
  for (const auto& [code, sex, expected] : cases) EXPECT_EQ(naReasonText(siteFor(code), sex), expected) << code << sex;
}

// KIDNEY shows the order: it has no population screening, yet unknown and ordered give their own
// notes, and the category decides only once the row is due. GASTRIC and MESOTHELIOMA are not in
// that category, so they get the elapsed note.
TEST(ActionabilityNoteTest, StatusRulesComeBeforeTheCategory) {
  const std::string_view unknownNote =
      "Insufficient structured data to classify; reconcile problem list, genetics, and procedures.";
  const std::string_view orderedNote = "Order exists; await result or document completion to clear the gap.";
  const std::string_view noTestNote =
      "No population screening test to complete; capture shared decision and risk documentation.";
  const std::string_view elapsedNote =
      "Eligible interval has elapsed without qualifying negative screening documentation.";
  const std::vector<ContextCase> cases{{"KIDNEY", S::unknown, unknownNote}, {"SKIN", S::unknown, unknownNote},
                                       {"KIDNEY", S::ordered, orderedNote}, {"GASTRIC", S::ordered, orderedNote},
                                       {"KIDNEY", S::due, noTestNote},      {"BRAIN", S::overdue, noTestNote},
                                       {"GASTRIC", S::due, elapsedNote},    {"MESOTHELIOMA", S::overdue, elapsedNote}};
  for (const ContextCase& c : cases)
    EXPECT_EQ(actionabilityNote(siteFor(c.code), c.status, 'F'), c.expected) << c.code << " " << statusText(c.status);
}

class WhyDueTest : public ::testing::Test {
 protected:
  // Ana R., 79M, a former smoker with 38 pack-years; Wei B., 27F.
  const Patient ana = synthesizePatient(0, 0);
  const Patient wei = synthesizePatient(5, 0);
  // The WhyDue records are made in this arena, so earlier results stay readable while a test
  // builds further ones.
  TextArena arena;

  // Goes through buildWhyDue, so r is advanced by the same draw that a row would take.
  const WhyDue* build(std::string_view code, const Patient& p, ScreeningStatus status, RandomStream& r) {
    return buildWhyDue(siteFor(code), p, status, r, arena);
  }
};

TEST_F(WhyDueTest, AbsentForRowsThatAreNotActionable) {
  // A chart without pack-years would make an actionable LUNG row draw, so an unchanged state shows
  // that the status alone prevents it. With Ana's own 38 pack-years the check would pass for a
  // different reason.
  Patient neverSmoker = ana;
  neverSmoker.ehr.smokingStatus = "never";
  neverSmoker.ehr.packYears.reset();
  for (ScreeningStatus status : {S::satisfied, S::na}) {
    for (std::string_view code : {"LUNG", "BREAST", "ORAL"}) {
      RandomStream r = seededRandom(0, 7);
      const std::uint32_t before = r.state();
      EXPECT_EQ(build(code, neverSmoker, status, r), nullptr) << code;
      EXPECT_EQ(r.state(), before) << code;
    }
  }
}

TEST_F(WhyDueTest, LungUsesChartPackYearsWithoutDrawing) {
  RandomStream r = seededRandom(0, 7);
  const std::uint32_t before = r.state();
  const WhyDue* why = build("LUNG", ana, S::overdue, r);
  ASSERT_NE(why, nullptr);
  // A needless draw would not show in the text, which uses the chart's 38, so the state is
  // compared as well.
  EXPECT_EQ(r.state(), before);
  EXPECT_EQ(why->narrative(),
            "Ana R., 79M \u2014 Lung CT screening due. Criteria met: \u226520 pack-year history, former smoker (quit "
            "within eligibility window), age within USPSTF LDCT band (Grade B, 2021). Last LDCT: none on record "
            "after cross-system reconciliation.");
  EXPECT_EQ(criteria(*why),
            (Strings{"38 pack-years (structured EHR tobacco hx)", "Former smoker (quit within eligibility window)",
                     "Age 79 within demo cohort screening band (50\u201380y)"}));

  // The changed copy selects smoking phrase 1. yearsSinceQuit is cleared to keep the chart
  // consistent for a current smoker; the narrative does not read it.
  Patient current = ana;
  current.ehr.smokingStatus = "current";
  current.ehr.packYears = 30;
  current.ehr.yearsSinceQuit.reset();
  // The LUNG wording does not vary with the status, so unknown gives the same screening sentence
  // as overdue apart from the smoking phrase.
  why = build("LUNG", current, S::unknown, r);
  ASSERT_NE(why, nullptr);
  EXPECT_NE(why->narrative().find("pack-year history, current smoker, age within"), std::string_view::npos);
  EXPECT_EQ(criteria(*why)[0], "30 pack-years (structured EHR tobacco hx)");
  EXPECT_EQ(criteria(*why)[1], "Current smoker");
}

// The ends of the draw, 0 and 29, have to give 20 and 49 pack-years.
TEST_F(WhyDueTest, NeverSmokerPackYearsSpanTwentyToFortyNine) {
  Patient neverSmoker = ana;
  neverSmoker.ehr.smokingStatus = "never";
  neverSmoker.ehr.packYears.reset();
  neverSmoker.ehr.yearsSinceQuit.reset();
  for (int drawn : {0, 29}) {
    RandomStream r = streamWhere([&](RandomStream& s) { return s.nextBelow(30) == drawn; });
    // Worked out before the build, because building moves r.
    const std::uint32_t afterOne = stateAfter(r, 1);
    const WhyDue* why = build("LUNG", neverSmoker, S::due, r);
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(r.state(), afterOne);
    EXPECT_EQ(criteria(*why)[0], std::to_string(20 + drawn) + " pack-years (structured EHR tobacco hx)");
    EXPECT_EQ(criteria(*why)[1], "Smoking history documented");
  }
}

// Covers the two sites besides LUNG with wording of their own, and then the generic path. The
// three builds share one stream, which has to end where it began since none of these texts uses
// pack-years.
TEST_F(WhyDueTest, BreastCrcAndGenericTexts) {
  RandomStream r = seededRandom(0, 7);
  const std::uint32_t before = r.state();

  const WhyDue* breast = build("BREAST", wei, S::due, r);
  ASSERT_NE(breast, nullptr);
  EXPECT_EQ(breast->narrative(),
            "Wei B., 27F \u2014 Breast cancer screening due. Biennial mammography interval recommendation not "
            "satisfied in reconciled imaging results.");
  EXPECT_EQ(criteria(*breast), (Strings{"Female average-risk pathway per USPSTF 2024 framing (demo)",
                                        "No qualifying mammogram after computed due date",
                                        "Tyrer\u2013Cuzick used contextually where documented"}));
  EXPECT_EQ(breast->guidelineCitation, "USPSTF breast cancer screening \u2014 final 2024 recommendation.");

  const WhyDue* crc = build("CRC", ana, S::overdue, r);
  ASSERT_NE(crc, nullptr);
  EXPECT_EQ(crc->narrative(),
            "Ana R., 79M \u2014 Colorectal cancer screening due. FIT / mt-sDNA / colonoscopy continuum not closed in "
            "consolidated evidence layer.");
  EXPECT_EQ(criteria(*crc), (Strings{"Interval elapsed per ruleset v2026.1",
                                     "PREMM5 / genetics cues reviewed when family history triggers (demo)"}));
  EXPECT_EQ(crc->guidelineCitation, "USPSTF colorectal cancer screening \u2014 final 2021.");

  // ORAL has no narrative of its own. Ordered is note 1 and a man is sex 1, so the tail is
  // genericNarrativeTails[1][1].
  const WhyDue* oral = build("ORAL", ana, S::ordered, r);
  ASSERT_NE(oral, nullptr);
  EXPECT_EQ(oral->narrative(),
            "Ana R., 79M \u2014 Oral cavity pathway actionable under registry rules: Order exists; await result or "
            "document completion to clear the gap.");
  const std::string_view oralAnchor = "ADA / NCCN supportive of structured oral exam in high\u2011risk adults";
  EXPECT_EQ(criteria(*oral),
            (Strings{"Active guideline anchor: " + std::string(oralAnchor), std::string(otherCriterion)}));
  // The citation is the bare anchor, while the first criterion shows the same anchor behind a
  // prefix.
  EXPECT_EQ(oral->guidelineCitation, oralAnchor);

  EXPECT_EQ(r.state(), before);
}

struct EvidenceCase {
  std::string_view code;
  ScreeningStatus status;
  std::string_view lastEvidenceOn;  // empty for no date
  // The gates that should open, in the order they are drawn. siteOpen has no effect for a site
  // that takes two draws.
  bool reportOpen, siteOpen, unknownOpen;
  // It is 3 for a site with an entry of its own and 2 for the others; the test also reads it to
  // decide whether to set up a site gate.
  int draws;
  Strings expected;
};

// True when u falls on the asked side of the threshold, and close to it, so that a gate compared
// against a slightly different threshold decides the other way.
bool nearGate(double u, double threshold, bool open) {
  // For a threshold of 0.32, an open gate needs a draw above 0.32 and below 0.33, and a closed one
  // a draw above 0.31 and up to 0.32. The threshold itself counts as closed, which matches the
  // strict comparison in drawEvidence.
  return open ? (u > threshold && u < threshold + 0.01) : (u <= threshold && u > threshold - 0.01);
}

// Picks a stream whose gates open or stay closed as asked, then checks the entries and the
// number of draws taken.
TEST(EvidenceSourcesTest, GatesDecideTheEntries) {
  // The CRC case has a date but is overdue, so it gets the questionnaire entry; LIVER is satisfied
  // with a date and gets the dated one. The last ORAL case shows that an na row still takes its
  // draws and lists its entries.
  const std::vector<EvidenceCase> cases{
      {"BREAST",
       S::due,
       "",
       true,
       true,
       true,
       3,
       {registryEntry("Breast"), questionnaireEntry("Breast"), mammographyEntry, scannedEntry}},
      {"BREAST", S::due, "", false, false, false, 3, {registryEntry("Breast")}},
      {"LUNG", S::ordered, "", false, true, false, 3, {registryEntry("Lung"), ldctEntry}},
      {"CRC",
       S::overdue,
       "2023-04-19",
       true,
       true,
       false,
       3,
       {registryEntry("Colorectal"), questionnaireEntry("Colorectal"), fitEntry}},
      {"SKIN",
       S::due,
       "",
       true,
       false,
       true,
       2,
       {registryEntry("Melanoma / skin"), questionnaireEntry("Melanoma / skin"), scannedEntry}},
      {"LIVER",
       S::satisfied,
       "2024-06-09",
       true,
       false,
       false,
       2,
       {registryEntry("Liver / HCC"),
        line("patient_reported",
             "Last liver / hcc event 2024-06-09 \u2014 attested via patient portal; discrete procedure not yet "
             "matched (demo).",
             "null", "2025-11-18")}},
      // Without a date a satisfied row falls back to the questionnaire text.
      {"ORAL",
       S::satisfied,
       "",
       true,
       false,
       false,
       2,
       {registryEntry("Oral cavity"), questionnaireEntry("Oral cavity")}},
      {"ORAL", S::na, "", false, false, true, 2, {registryEntry("Oral cavity"), scannedEntry}},
  };
  TextArena arena;
  for (const EvidenceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.code << " " << statusText(c.status));
    const bool withSiteGate = c.draws == 3;
    // Takes the draws in the order of drawEvidence (report, site, scanned) and has to follow it if
    // that order changes. A candidate is given up at the first gate that does not fit.
    RandomStream r = streamWhere([&](RandomStream& s) {
      if (!nearGate(s.next(), 0.32, c.reportOpen)) return false;
      if (withSiteGate) {
        // These repeat the thresholds in siteEvidenceFor, just as 0.32 and 0.55 repeat those in
        // drawEvidence, so a change there has to be made here too.
        const double threshold = c.code == "BREAST" ? 0.22 : c.code == "LUNG" ? 0.28 : 0.25;
        if (!nearGate(s.next(), threshold, c.siteOpen)) return false;
      }
      return nearGate(s.next(), 0.55, c.unknownOpen);
    });
    // Stays null unless the case has a date, which is what sends the satisfied ORAL case to the
    // questionnaire entry.
    DateText date;
    // Cuts the text at fixed positions, so 2023-04-19 gives 2023, 4 and 19; a date in another
    // layout would be misread.
    if (!c.lastEvidenceOn.empty())
      date = makeDateText(std::stoi(std::string(c.lastEvidenceOn.substr(0, 4))),
                          std::stoi(std::string(c.lastEvidenceOn.substr(5, 2))),
                          std::stoi(std::string(c.lastEvidenceOn.substr(8, 2))));
    const std::uint32_t expectedState = stateAfter(r, c.draws);
    EXPECT_EQ(describe(buildEvidenceSources(siteFor(c.code), c.status, date, r, arena)), c.expected);
    // The number of draws does not depend on which gates open: BREAST takes three even when the
    // registry entry is all it lists.
    EXPECT_EQ(r.state(), expectedState);
  }
}

}  // namespace
}  // namespace tavrin
