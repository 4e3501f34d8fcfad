/*
 * Pins the contents of the site registry and the guideline topics: order, grades, categories,
 * links and exact characters. Expected values are mostly written out by hand, so an edit to the
 * tables must be repeated here on purpose. The tests look sites up through siteIndexOf with the
 * helper site, and topics with topicFor. They only read constant data, so they can run in any
 * order.
 */
#include "tavrin/registry/site_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {
namespace {

// Searches the topics directly rather than through the registry, which gives the tests a second
// route to compare the join against. Gives nullptr for a site without a topic.
const GuidelineTopic* topicFor(std::string_view code) {
  for (const GuidelineTopic& t : guidelineTopics)
    if (t.siteCode == code) return &t;
  return nullptr;
}

// An unknown code is recorded as a failure but does not stop the test, because a function that
// returns a reference cannot use ASSERT.
const ScreeningSite& site(std::string_view code) {
  const int index = siteIndexOf(code);
  EXPECT_GE(index, 0) << code;
  // Falls back to the first site after a failed lookup, so the reference stays valid; the failure
  // above already marks the test.
  return siteRegistry.at(static_cast<std::size_t>(index < 0 ? 0 : index));
}

// Site selection computes indices into the registry, so its order is part of the contract.
TEST(SiteRegistryTest, HoldsTheTwentyThreeSitesInTableOrder) {
  // Written out by hand, so that a reordered table fails here instead of silently shifting every
  // index.
  const std::vector<std::string_view> codes{
      "BREAST",      "LUNG",     "CRC",        "CERVICAL", "PROSTATE", "SKIN",       "LIVER",       "ORAL",
      "ENDOMETRIAL", "OVARIAN",  "PANCREATIC", "GASTRIC",  "THYROID",  "TESTICULAR", "BLADDER",     "KIDNEY",
      "HNSCC",       "LEUKEMIA", "LYMPHOMA",   "MYELOMA",  "BRAIN",    "SARCOMA",    "MESOTHELIOMA"};
  // Fatal, because the loop below indexes the registry by the length of this list.
  ASSERT_EQ(siteRegistry.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(siteRegistry[i].code, codes[i]) << "entry " << i;
    // The round trip from code to index also fails if an earlier row has the same code.
    EXPECT_EQ(siteIndexOf(codes[i]), static_cast<int>(i));
  }
  EXPECT_EQ(siteIndexOf("breast"), -1);  // codes match case-sensitively
  EXPECT_EQ(siteIndexOf("COLON"), -1);
}

// Checks the join both ways: graded sites carry the right topic, and the others carry nothing from
// any topic.
TEST(SiteRegistryTest, OnlyTheTenGradedSitesCarryTheirTopic) {
  struct Graded {
    std::string_view code;
    std::string_view grade;
    int year;
  };
  // Grades and years are repeated here as independent values; the summary and the link are
  // compared with the topic itself further down.
  const std::vector<Graded> graded{{"BREAST", "B", 2024},    {"LUNG", "B", 2021},       {"CRC", "A", 2021},
                                   {"CERVICAL", "A", 2018},  {"PROSTATE", "C", 2018},   {"SKIN", "I", 2016},
                                   {"OVARIAN", "D", 2018},   {"PANCREATIC", "D", 2019}, {"THYROID", "D", 2017},
                                   {"TESTICULAR", "D", 2011}};
  int withTopic = 0;
  for (const ScreeningSite& s : siteRegistry) {
    const Graded* expected = nullptr;
    for (const Graded& g : graded)
      if (g.code == s.code) expected = &g;
    // All four fields are tested one by one, since a partly filled site would mean the join had
    // mixed its cases.
    if (expected == nullptr) {
      EXPECT_FALSE(s.uspstfGrade.has_value()) << s.code;
      EXPECT_FALSE(s.uspstfYear.has_value()) << s.code;
      EXPECT_FALSE(s.uspstfRecommendation.has_value()) << s.code;
      EXPECT_FALSE(s.uspstfTopicUrl.has_value()) << s.code;
      continue;
    }
    ++withTopic;
    const GuidelineTopic* topic = topicFor(s.code);
    // Fatal, because topic is dereferenced a few lines below.
    ASSERT_NE(topic, nullptr) << s.code;
    // An empty optional never equals a plain value, so this checks presence as well as content.
    EXPECT_EQ(s.uspstfGrade, expected->grade) << s.code;
    EXPECT_EQ(s.uspstfYear, expected->year) << s.code;
    EXPECT_EQ(s.uspstfRecommendation, topic->summary) << s.code;
    EXPECT_EQ(s.uspstfTopicUrl, topic->topicUrl) << s.code;
  }
  // Catches an expected code that no site bears, which the loop alone would pass over.
  EXPECT_EQ(withTopic, 10);

  // LIVER speaks of HCC surveillance but has no USPSTF topic.
  const ScreeningSite& liver = siteRegistry[6];
  EXPECT_EQ(liver.code, "LIVER");
  EXPECT_FALSE(liver.uspstfGrade.has_value());
  EXPECT_FALSE(liver.uspstfRecommendation.has_value());
}

TEST(SiteRegistryTest, GuidelineTopicsAreInTableOrderWithConsistentFlags) {
  // The topics have an order of their own: CERVICAL leads here but is fourth in the registry. The
  // join goes by code, so the two orders need not agree.
  const std::vector<std::string_view> order{"CERVICAL", "CRC",     "BREAST",     "LUNG",    "PROSTATE",
                                            "SKIN",     "OVARIAN", "PANCREATIC", "THYROID", "TESTICULAR"};
  ASSERT_EQ(guidelineTopics.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const GuidelineTopic& t = guidelineTopics[i];
    EXPECT_EQ(t.siteCode, order[i]);
    // The stored flag must agree with the grade beside it, as the two are separate fields.
    EXPECT_EQ(t.isGradeAB, t.grade == "A" || t.grade == "B") << t.siteCode;
    EXPECT_TRUE(t.topicUrl.starts_with("https://")) << t.siteCode;
    EXPECT_NE(t.topicUrl.find("/uspstf/recommendation/"), std::string_view::npos) << t.siteCode;
    EXPECT_TRUE(t.topicUrl.ends_with("-cancer-screening")) << t.siteCode;
  }
  EXPECT_EQ(guidelineTopics[3].summary,
            "Annual LDCT for adults 50\u201380 with \u226520 pack-year history who currently smoke or quit within "
            "15 years.");
  EXPECT_EQ(guidelineTopics[0].summary,
            "Screen women 21\u201365 with cytology every 3y (21\u201329) or high-risk HPV \u00b1 cytology every 5y "
            "(30\u201365).");
  EXPECT_TRUE(guidelineTopics[6].topicUrl.ends_with("/uspstf/recommendation/ovarian-cancer-screening"));
}

// Covers near misses as well as the plain grades: lower case, an empty text, two letters, a
// leading space and no grade at all.
TEST(SiteRegistryTest, IsGradeAorBAcceptsExactlyUpperCaseAAndB) {
  const std::vector<std::pair<std::optional<std::string_view>, bool>> cases{
      {"A", true},  {"B", true}, {"C", false},  {"D", false},  {"I", false},         {"a", false},
      {"b", false}, {"", false}, {"AB", false}, {" A", false}, {std::nullopt, false}};
  for (const auto& [grade, expected] : cases)
    EXPECT_EQ(isGradeAorB(grade), expected) << (grade ? std::string(*grade) : std::string("null"));

  const ScreeningSite& prostate = site("PROSTATE");
  EXPECT_EQ(prostate.uspstfGrade, "C");
  EXPECT_FALSE(isGradeAorB(prostate.uspstfGrade));
  EXPECT_FALSE(topicFor("PROSTATE")->isGradeAB);

  // Counts over the real registry, so sites with no grade pass through the empty case too.
  int gradeAB = 0;
  for (const ScreeningSite& s : siteRegistry) gradeAB += isGradeAorB(s.uspstfGrade) ? 1 : 0;
  EXPECT_EQ(gradeAB, 4);  // BREAST, LUNG, CRC, CERVICAL
}

TEST(SiteRegistryTest, SexAndCategoryPartitions) {
  // Sites are appended in registry order, so the expected lists below must follow the table's
  // order.
  std::map<std::string_view, std::vector<std::string_view>> bySex;
  std::map<std::string_view, int> byCategory;
  for (const ScreeningSite& s : siteRegistry) {
    bySex[s.sexApplicable].push_back(s.code);
    ++byCategory[siteCategoryText(s.category)];
  }
  EXPECT_EQ(bySex["F"], (std::vector<std::string_view>{"BREAST", "CERVICAL", "ENDOMETRIAL", "OVARIAN"}));
  EXPECT_EQ(bySex["M"], (std::vector<std::string_view>{"PROSTATE", "TESTICULAR"}));
  // 4 for "F", 2 for "M" and 17 for "all" make up the 23 sites.
  EXPECT_EQ(bySex["all"].size(), 17u);
  // A misspelt sex value in the table would show up as a fourth key.
  EXPECT_EQ(bySex.size(), 3u);

  // Comparing whole maps also rejects an unexpected category text; 4, 5, 4 and 10 add up to 23.
  EXPECT_EQ(byCategory, (std::map<std::string_view, int>{{"screening_ab", 4},
                                                         {"screening_selective", 5},
                                                         {"surveillance_high_risk", 4},
                                                         {"not_population_screening", 10}}));
  EXPECT_EQ(site("ORAL").category, SiteCategory::screeningSelective);
  EXPECT_EQ(site("MESOTHELIOMA").category, SiteCategory::surveillanceHighRisk);
  EXPECT_EQ(site("GASTRIC").category, SiteCategory::screeningSelective);
}

TEST(SiteRegistryTest, CalculatorLinks) {
  // PANCREATIC has a topic (grade D) but no calculator link.
  const ScreeningSite& pancreatic = site("PANCREATIC");
  EXPECT_EQ(pancreatic.uspstfGrade, "D");
  EXPECT_FALSE(pancreatic.calculatorUrl.has_value());

  // CRC and ENDOMETRIAL share the PREMM5 page.
  ASSERT_TRUE(site("CRC").calculatorUrl.has_value());
  // Two empty optionals compare equal, so the assertion before this one is what proves that a link
  // is there.
  EXPECT_EQ(site("CRC").calculatorUrl, site("ENDOMETRIAL").calculatorUrl);

  // Gathers the sites without a link and checks the scheme of the others in the same pass.
  std::vector<std::string_view> unlinked;
  for (const ScreeningSite& s : siteRegistry) {
    if (!s.calculatorUrl) {
      unlinked.push_back(s.code);
      continue;
    }
    EXPECT_TRUE(s.calculatorUrl->starts_with("https://")) << s.code;
  }
  EXPECT_EQ(unlinked, (std::vector<std::string_view>{"PANCREATIC", "GASTRIC", "KIDNEY", "LEUKEMIA", "LYMPHOMA",
                                                     "MYELOMA", "BRAIN", "SARCOMA"}));

  // Only the tail of each link is compared, enough to tell one page from another on the same host.
  const std::vector<std::pair<std::string_view, std::string_view>> paths{
      {"BREAST", "/riskevaluator/"},
      {"LUNG", "/types/lung/hp/research/screening-trials"},
      {"LIVER", "/page/clinical-calculators/fib-4"},
      {"THYROID", "/uspstf/document/16/thyroid-cancer-screening"},
      {"TESTICULAR", "/uspstf/document/17/testicular-cancer-screening"},
      {"MESOTHELIOMA", "/niosh/topics/asbestos/"},
  };
  for (const auto& [code, path] : paths) EXPECT_TRUE(site(code).calculatorUrl->ends_with(path)) << code;
  // A dash is stored as ordinary text here; unlike a missing link, the field is never absent.
  EXPECT_EQ(site("LEUKEMIA").calculatorOrganization, "\u2014");
  EXPECT_EQ(site("SARCOMA").calculatorName, "None");
}

TEST(SiteRegistryTest, TextsKeepTheirSpecialCharacters) {
  const ScreeningSite& liver = site("LIVER");
  EXPECT_EQ(liver.label, "Hepatocellular carcinoma (cirrhosis / viral hepatitis pathways)");
  EXPECT_EQ(liver.shortLabel, "Liver / HCC");
  EXPECT_EQ(liver.calculatorName, "FIB\u20114 (fibrosis staging); APRI as adjunct");
  EXPECT_EQ(liver.evidenceAnchor, "AASLD HCC surveillance guidance (ultrasound \u00b1 AFP in at\u2011risk cohorts)");
  EXPECT_EQ(site("PROSTATE").evidenceAnchor, "USPSTF prostate cancer screening (final 2018, age 55\u201369 selective)");
  EXPECT_EQ(site("BREAST").calculatorName, "Tyrer\u2013Cuzick (IBIS) breast cancer risk model v8");
  EXPECT_EQ(site("GASTRIC").label, "Gastric cancer (H pylori\u2013linked risk reduction)");
  EXPECT_EQ(site("HNSCC").label, "Head & neck cancer (HPV\u2011OPC & tobacco risk)");
  EXPECT_EQ(site("LEUKEMIA").evidenceAnchor, "No population\u2011based screening test");

  // These words are written with a non-breaking hyphen wherever the site table uses them;
  // an ASCII hyphen in any of them is a transcription fault.
  const std::vector<std::string_view> words{"multi-ethnic",   "at-risk",          "high-risk",      "Lynch-linked",
                                            "test-and-treat", "pathology-driven", "average-risk",   "work-up",
                                            "HPV-OPC",        "population-based", "neuro-oncology", "FIB-4"};
  std::string allTexts;
  // The guideline summaries stay out of this check: the one for CERVICAL writes "high-risk" with a
  // plain hyphen and would fail it. Links are left out as well.
  for (const ScreeningSite& s : siteRegistry) {
    for (std::string_view text :
         {s.label, s.shortLabel, s.evidenceAnchor, s.calculatorName, s.calculatorOrganization}) {
      for (std::string_view word : words) EXPECT_EQ(text.find(word), std::string_view::npos) << s.code << ": " << text;
      // The line break keeps a word from being found across the end of one text and the start of
      // the next.
      allTexts.append(text).push_back('\n');
    }
  }
  // The check above would also pass if a word had vanished from the table, so each one must occur
  // at least once in its non-breaking form.
  for (std::string_view word : words) {
    std::string nonBreaking(word);
    // U+2011 contains no ASCII hyphen, so each pass removes one and the loop ends;
    // "test-and-treat" takes two passes.
    for (auto dash = nonBreaking.find('-'); dash != std::string::npos; dash = nonBreaking.find('-'))
      nonBreaking.replace(dash, 1, "\u2011");
    EXPECT_NE(allTexts.find(nonBreaking), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace tavrin
