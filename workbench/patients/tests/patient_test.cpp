/*
 * Checks the synthesized patients and charts in three ways. Single patients and the totals of one
 * panel are compared with fixed values, which catch a moved threshold or a changed draw order.
 * Whole panels are then held to the ranges and conditions of the chart rules. Last, the same chart
 * is built for two ages or sexes and compared, which shows that a gated entry can vanish without
 * disturbing what is drawn after it. Small helpers turn the chart's lists and optional labs into
 * vectors, so that two charts compare with a plain equality.
 */
#include "tavrin/patients/patient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/patients/identity.h"

namespace tavrin {
namespace {

// These texts must equal the synthesized entries byte for byte, because the helpers below compare
// whole strings. If an entry is reworded on one side alone, the checks that it is absent would
// pass without testing anything.
constexpr std::string_view diabetes = "Type 2 diabetes mellitus";
constexpr std::string_view hepatitisC = "Chronic hepatitis C \u2014 sustained virologic response (demo)";
constexpr std::string_view cirrhosis = "Cirrhosis \u2014 NASH / metabolic (demo)";
constexpr std::string_view colitis = "Ulcerative colitis \u2014 surveillance in GI (demo)";
constexpr std::string_view copd = "COPD \u2014 on inhaler therapy";
constexpr std::string_view adenoma = "Colonic adenoma(s) noted on prior colonoscopy (structured GI hx)";
constexpr std::string_view cervicalNote = "Prior cervical dysplasia treated\u2014interval per ASCCP";
constexpr std::string_view uvNote = "High UV exposure / blistering sunburns in youth (skin risk documentation)";
constexpr std::string_view chek2Note = "CHEK2 variant of uncertain significance\u2014genetics follow-up (demo)";

// Copies into std::string, so one helper serves both the lists that own their texts and those that
// hold views.
template <typename List>
std::vector<std::string> texts(const List& list) {
  std::vector<std::string> out;
  for (const auto& item : list) out.emplace_back(item);
  return out;
}

template <typename List>
bool holds(const List& list, std::string_view text) {
  return std::any_of(list.begin(), list.end(), [&](const auto& item) { return std::string_view(item) == text; });
}

// Takes the list by value, so the caller's copy stays intact. The order of the remaining entries
// is kept, which lets the result be compared directly with another chart's list.
std::vector<std::string> without(std::vector<std::string> list, std::initializer_list<std::string_view> drop) {
  std::erase_if(list, [&](const std::string& s) { return std::find(drop.begin(), drop.end(), s) != drop.end(); });
  return list;
}

using Strings = std::vector<std::string>;

// The three lab values, or nothing when the chart has no labs.
std::vector<int> labsOf(const ChartRecord& c) {
  // An empty vector never equals one with three values, so a single comparison of two results
  // checks both whether labs exist and what they are.
  if (!c.hepaticLabs) return {};
  return {c.hepaticLabs->astUPerL, c.hepaticLabs->altUPerL, c.hepaticLabs->platelets10e9PerL};
}

TEST(PatientTest, SeedZeroIndexZero) {
  const Patient p = synthesizePatient(0, 0);
  EXPECT_EQ(p.id, "p-0001");
  EXPECT_EQ(p.givenName, "Ana");
  EXPECT_EQ(p.familyName, "Rivera");
  EXPECT_EQ(p.mrn, "300001");
  EXPECT_EQ(p.pcpName, "Dr. Tessa Marlow");
  // The first draw of this stream is 0.9048…, and 0.9048… × 63 floors to 57, so the age is 22 + 57
  // = 79.
  EXPECT_EQ(p.age, 79);
  EXPECT_EQ(p.sex, 'M');  // the second draw 0.32… is not above 0.48
  // 2026 - 79 gives the year. The third draw, 0.8679…, times 12 floors to 10, which makes the
  // month 11.
  EXPECT_EQ(p.birthDate, "1947-11-20");

  const ChartRecord& c = p.ehr;
  EXPECT_EQ(c.smokingStatus, "former");
  EXPECT_EQ(c.packYears, 38);
  EXPECT_EQ(c.yearsSinceQuit, 15);
  EXPECT_EQ(c.alcoholUse, "moderate");
  // Exact equality holds because the value is 20.5 plus a whole number, which a double stores
  // without rounding.
  EXPECT_EQ(c.bmi, 21.5);
  EXPECT_EQ(texts(c.familyCancerHistory),
            (Strings{"Lung cancer \u2014 sibling, smoking hx unclear", "Lung cancer \u2014 sibling, smoker"}));
  EXPECT_TRUE(c.personalRiskNotes.empty());
  EXPECT_FALSE(c.geneticTestingNote.has_value());
  EXPECT_TRUE(c.comorbidities.empty());
  EXPECT_FALSE(c.hepaticLabs.has_value());
}

// Covers a chart with two relatives, each of a different kind, and a patient who never smoked. The
// entries must appear in the order they were drawn, not sorted by kind or age.
TEST(PatientTest, SeedZeroIndexTwoFamilyHistoryInDrawOrder) {
  const Patient p = synthesizePatient(2, 0);
  EXPECT_EQ(p.id, "p-0003");
  EXPECT_EQ(p.givenName, "Ijeoma");
  // (2 × 7) mod 51 = 14 selects this name.
  EXPECT_EQ(p.familyName, "Martinez");
  EXPECT_EQ(p.age, 50);
  EXPECT_EQ(p.sex, 'M');
  EXPECT_EQ(p.ehr.smokingStatus, "never");
  EXPECT_FALSE(p.ehr.packYears.has_value());
  EXPECT_FALSE(p.ehr.yearsSinceQuit.has_value());
  EXPECT_EQ(texts(p.ehr.familyCancerHistory), (Strings{"Colorectal cancer \u2014 paternal grandparent, dx age 66",
                                                       "Breast cancer \u2014 mother, dx age 60"}));
}

TEST(PatientTest, SeedZeroIndexEightHasElevatedLabs) {
  const Patient p = synthesizePatient(8, 0);
  EXPECT_EQ(p.id, "p-0009");
  EXPECT_EQ(p.givenName, "Priya");
  EXPECT_EQ(p.familyName, "Patel");
  EXPECT_EQ(p.age, 48);
  EXPECT_EQ(p.sex, 'F');
  EXPECT_EQ(texts(p.ehr.comorbidities), (Strings{std::string(diabetes), std::string(hepatitisC)}));
  // Hepatitis C puts all three values in the elevated ranges: 55 + 62, 48 + 30 and 90 + 6.
  EXPECT_EQ(labsOf(p.ehr), (std::vector<int>{117, 78, 96}));
}

TEST(PatientTest, SeedZeroIndexElevenHasDrawnNormalLabs) {
  const Patient p = synthesizePatient(11, 0);
  EXPECT_EQ(p.id, "p-0012");
  EXPECT_EQ(p.age, 69);
  EXPECT_EQ(p.sex, 'M');
  EXPECT_EQ(p.ehr.smokingStatus, "former");
  EXPECT_EQ(p.ehr.packYears, 15);
  EXPECT_EQ(p.ehr.yearsSinceQuit, 4);
  EXPECT_EQ(texts(p.ehr.comorbidities), Strings{std::string(copd)});
  // COPD is no liver disease, so these labs come from the 18 percent draw and use the normal
  // ranges: 22 + 12, 20 + 27 and 180 + 29.
  EXPECT_EQ(labsOf(p.ehr), (std::vector<int>{34, 47, 209}));
}

// 50 given names against 51 family names: the pairs only repeat after 2550 indices.
TEST(PatientTest, NameTablesWrapAtDifferentLengths) {
  const Patient p50 = synthesizePatient(50, 0);
  EXPECT_EQ(p50.givenName, "Ana");
  EXPECT_EQ(p50.familyName, "Kelly");  // (50 × 7) mod 51 = 44
  const Patient p51 = synthesizePatient(51, 0);
  // 51 mod 50 = 1 moves on to the second given name, while (51 × 7) mod 51 = 0 returns to the
  // first family name.
  EXPECT_EQ(p51.givenName, "David");
  EXPECT_EQ(p51.familyName, "Rivera");
  EXPECT_EQ(patientNameFor(50), "Kelly, Ana");
  EXPECT_EQ(patientNameFor(0), "Rivera, Ana");

  // A panel has 1000 indices, fewer than the 2550 possible pairs, so no full name may occur twice.
  // The set can hold views because they point into tables that outlive the test.
  std::set<std::string_view> names;
  for (int i = 0; i < panelSize; ++i) names.insert(patientNameFor(i));
  EXPECT_EQ(names.size(), static_cast<std::size_t>(panelSize));
}

TEST(PatientTest, IdentityDoesNotDependOnTheSeed) {
  // Indices 50 and 51 are where the given and family name tables wrap, and 0 and 999 are the two
  // ends of the panel.
  for (int index : {0, 50, 51, 506, 999}) {
    const Patient a = synthesizePatient(index, 0);
    const Patient b = synthesizePatient(index, 1000000000);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.givenName, b.givenName);
    EXPECT_EQ(a.familyName, b.familyName);
    EXPECT_EQ(a.mrn, b.mrn);
    EXPECT_EQ(a.pcpName, b.pcpName);
    EXPECT_EQ(a.pcpName, clinicianNames[index % 7]);
    // The full name comes from a prebuilt table, while the two parts are picked from the arrays
    // during synthesis. This comparison fails if the two index formulas drift apart.
    EXPECT_EQ(patientNameFor(index), std::string(a.familyName) + ", " + std::string(a.givenName));
  }
  EXPECT_EQ(synthesizePatient(999, 5).id, "p-1000");
  EXPECT_EQ(synthesizePatient(999, 5).mrn, "301000");
}

// Rows of sites that do not read the chart are built from the patient without it.
TEST(PatientTest, WithoutChartIsThePatientWithAnEmptyChart) {
  for (std::uint32_t seed : {0u, 9u, 330382100u, 1000000000u}) {
    for (int index : {0, 1, 8, 11, 500, 999}) {
      const Patient full = synthesizePatient(index, seed);
      const Patient bare = synthesizePatientWithoutChart(index, seed);
      SCOPED_TRACE(full.id);
      EXPECT_EQ(bare.id, full.id);
      EXPECT_EQ(bare.givenName, full.givenName);
      EXPECT_EQ(bare.familyName, full.familyName);
      EXPECT_EQ(bare.mrn, full.mrn);
      EXPECT_EQ(bare.birthDate, full.birthDate);
      EXPECT_EQ(bare.age, full.age);
      EXPECT_EQ(bare.sex, full.sex);
      EXPECT_EQ(bare.pcpName, full.pcpName);
      // A synthesized chart has one of three non-empty smoking texts, so an empty one shows that
      // no chart was drawn.
      EXPECT_TRUE(bare.ehr.smokingStatus.empty());
      EXPECT_FALSE(bare.ehr.packYears.has_value());
      EXPECT_TRUE(bare.ehr.familyCancerHistory.empty());
      EXPECT_FALSE(bare.ehr.hepaticLabs.has_value());
    }
  }
}

// Counts over one whole panel react to small changes that single patients may miss, such as a
// threshold moved by a hundredth. The two sexes must add up to 1000.
TEST(PatientTest, SeedZeroPanelTotals) {
  int female = 0, male = 0, withLabs = 0;
  for (int i = 0; i < panelSize; ++i) {
    const Patient p = synthesizePatient(i, 0);
    (p.sex == 'F' ? female : male) += 1;
    withLabs += p.ehr.hepaticLabs ? 1 : 0;
  }
  EXPECT_EQ(female, 509);
  EXPECT_EQ(male, 491);
  EXPECT_EQ(withLabs, 284);
}

// Checks every patient of several panels, small and large seeds, against the value ranges and
// the conditions that the chart rules impose.
TEST(PatientTest, PatientsAndChartsStayWithinTheirRules) {
  // Both lists follow the order in which synthesizeChart makes its draws, and inOrder below relies
  // on that.
  const std::vector<std::string_view> personalOrder{adenoma, cervicalNote, uvNote, chek2Note};
  const std::vector<std::string_view> comorbidityOrder{diabetes, hepatitisC, cirrhosis, colitis, copd};
  const std::vector<std::string_view> familyPrefixes{"Breast cancer \u2014 ", "Colorectal cancer \u2014 ",
                                                     "Lung cancer \u2014 ", "Ovarian / uterine cancer \u2014 ",
                                                     "Prostate cancer \u2014 "};
  const std::set<std::string_view> geneticNotes{
      "Multigene panel negative for pathogenic variant \u2014 date in genetics note (demo)",
      "Lynch syndrome ruled out / IHC normal \u2014 documented in chart (demo)",
      "BRCA VUS \u2014 counseling documented; no change to screening per policy (demo)"};

  // True when the list is a subsequence of the order. The search resumes after the last match, so
  // an unknown text, a swapped pair or a repeated entry runs off the end and fails. For hepatitis
  // C followed by COPD, next goes from 0 to 2 and then to 5.
  auto inOrder = [](const auto& list, const std::vector<std::string_view>& order) {
    std::size_t next = 0;
    for (std::string_view item : list) {
      while (next < order.size() && order[next] != item) ++next;
      if (next == order.size()) return false;
      ++next;
    }
    return true;
  };

  for (std::uint32_t seed : {0u, 42u, 330382100u, 1000000000u}) {
    for (int i = 0; i < panelSize; ++i) {
      const Patient p = synthesizePatient(i, seed);
      const ChartRecord& c = p.ehr;
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " " << p.id);
      ASSERT_GE(p.age, 22);
      ASSERT_LE(p.age, 84);
      ASSERT_TRUE(p.sex == 'F' || p.sex == 'M');
      // Stops the test on a wrong length, since the fixed positions used below need four, two and
      // two digits with two dashes between them.
      ASSERT_EQ(p.birthDate.size(), 10u);
      EXPECT_EQ(std::stoi(p.birthDate.substr(0, 4)), 2026 - p.age);
      const int month = std::stoi(p.birthDate.substr(5, 2));
      const int day = std::stoi(p.birthDate.substr(8, 2));
      EXPECT_TRUE(month >= 1 && month <= 12);
      EXPECT_TRUE(day >= 1 && day <= 28);

      if (c.smokingStatus == "never") {
        EXPECT_FALSE(c.packYears || c.yearsSinceQuit);
      } else if (c.smokingStatus == "current") {
        // ASSERT leaves the test before the next line would dereference an empty optional.
        ASSERT_TRUE(c.packYears.has_value());
        EXPECT_TRUE(*c.packYears >= 5 && *c.packYears <= 59);
        EXPECT_FALSE(c.yearsSinceQuit.has_value());
      } else {
        ASSERT_EQ(c.smokingStatus, "former");
        ASSERT_TRUE(c.packYears && c.yearsSinceQuit);
        EXPECT_TRUE(*c.packYears >= 8 && *c.packYears <= 49);
        EXPECT_TRUE(*c.yearsSinceQuit >= 1 && *c.yearsSinceQuit <= 24);
      }
      EXPECT_TRUE(c.alcoholUse == "none" || c.alcoholUse == "light" || c.alcoholUse == "moderate" ||
                  c.alcoholUse == "heavy");
      // The 17 possible values run from 20.5 to 36.5 in steps of one, so the fraction is exactly
      // one half.
      EXPECT_TRUE(c.bmi >= 20.5 && c.bmi <= 36.5 && c.bmi - std::floor(c.bmi) == 0.5) << c.bmi;
      for (const std::string& entry : c.familyCancerHistory)
        EXPECT_TRUE(std::any_of(familyPrefixes.begin(), familyPrefixes.end(), [&](std::string_view prefix) {
          return entry.starts_with(prefix);
        })) << entry;
      if (c.geneticTestingNote) {
        EXPECT_TRUE(geneticNotes.contains(*c.geneticTestingNote));
      }

      EXPECT_TRUE(inOrder(c.personalRiskNotes, personalOrder));
      EXPECT_TRUE(inOrder(c.comorbidities, comorbidityOrder));
      if (p.sex == 'M') {
        EXPECT_FALSE(holds(c.personalRiskNotes, cervicalNote));
      }
      // The gates test for an age above 40 and above 50, so patients of exactly 40 or 50 still
      // belong to the side without the entry.
      if (p.age <= 40) {
        EXPECT_FALSE(holds(c.comorbidities, diabetes) || holds(c.comorbidities, hepatitisC));
      }
      if (p.age <= 50) {
        EXPECT_FALSE(holds(c.comorbidities, copd));
      }

      // Worked out here from the full texts, independently of the substring search that the
      // synthesis uses.
      const bool liverDisease = holds(c.comorbidities, hepatitisC) || holds(c.comorbidities, cirrhosis);
      if (liverDisease) {
        EXPECT_TRUE(c.hepaticLabs.has_value());
      }
      if (c.hepaticLabs) {
        const HepaticLabs& labs = *c.hepaticLabs;
        if (liverDisease) {
          // Elevated AST starts at 55 where normal AST ends at 46, and the platelet ranges do not
          // meet either, so labs drawn from the wrong branch fail. The ALT ranges do overlap, at
          // 48 and 49.
          EXPECT_TRUE(labs.astUPerL >= 55 && labs.astUPerL <= 134);
          EXPECT_TRUE(labs.altUPerL >= 48 && labs.altUPerL <= 107);
          EXPECT_TRUE(labs.platelets10e9PerL >= 90 && labs.platelets10e9PerL <= 149);
        } else {
          EXPECT_TRUE(labs.astUPerL >= 22 && labs.astUPerL <= 46);
          EXPECT_TRUE(labs.altUPerL >= 20 && labs.altUPerL <= 49);
          EXPECT_TRUE(labs.platelets10e9PerL >= 180 && labs.platelets10e9PerL <= 299);
        }
      }
    }
  }
}

// The age and sex conditions are tested after their draws, so a chart rebuilt for another age or
// sex differs only in the entries those conditions gate; every later draw lands the same.
class ChartGateTest : public ::testing::TestWithParam<std::uint32_t> {};

// Builds the same chart for both sexes at age 60, where the age gates are all open. Once the
// cervical note is taken out of the female chart, the two must agree in the lists, the genetic
// note and the labs, including what is drawn after that note.
TEST_P(ChartGateTest, SexGateDoesNotShiftLaterDraws) {
  const std::uint32_t seed = GetParam();
  int femaleNotes = 0;
  for (int i = 0; i < panelSize; ++i) {
    const ChartRecord f = synthesizeChart(i, seed, 60, 'F');
    const ChartRecord m = synthesizeChart(i, seed, 60, 'M');
    femaleNotes += holds(f.personalRiskNotes, cervicalNote) ? 1 : 0;
    EXPECT_EQ(without(texts(f.personalRiskNotes), {cervicalNote}), texts(m.personalRiskNotes)) << i;
    EXPECT_EQ(texts(f.familyCancerHistory), texts(m.familyCancerHistory)) << i;
    EXPECT_EQ(texts(f.comorbidities), texts(m.comorbidities)) << i;
    EXPECT_EQ(f.geneticTestingNote, m.geneticTestingNote) << i;
    EXPECT_EQ(labsOf(f), labsOf(m)) << i;
  }
  // Without at least one such note the comparisons above would hold trivially and prove nothing
  // about the gate.
  EXPECT_GT(femaleNotes, 0);
}

// Compares charts one year apart, on either side of each age gate: 40 with 41 and 50 with 51. The
// sex stays fixed, so a difference can come from the age alone.
TEST_P(ChartGateTest, AgeGatesDoNotShiftLaterDraws) {
  const std::uint32_t seed = GetParam();
  int gatedAt40 = 0, gatedAt50 = 0;
  for (int i = 0; i < panelSize; ++i) {
    const ChartRecord at40 = synthesizeChart(i, seed, 40, 'F');
    const ChartRecord at41 = synthesizeChart(i, seed, 41, 'F');
    const ChartRecord at50 = synthesizeChart(i, seed, 50, 'F');
    const ChartRecord at51 = synthesizeChart(i, seed, 51, 'F');

    EXPECT_EQ(texts(at40.personalRiskNotes), texts(at41.personalRiskNotes)) << i;
    // COPD needs an age above 50, so it appears in neither chart and is not dropped here.
    EXPECT_EQ(texts(at40.comorbidities), without(texts(at41.comorbidities), {diabetes, hepatitisC})) << i;
    EXPECT_FALSE(holds(at50.comorbidities, copd)) << i;
    EXPECT_EQ(texts(at50.comorbidities), without(texts(at51.comorbidities), {copd})) << i;
    EXPECT_EQ(at50.geneticTestingNote, at51.geneticTestingNote) << i;
    // COPD does not take part in the liver decision, so gaining it at 51 leaves the labs as they
    // were.
    EXPECT_EQ(labsOf(at50), labsOf(at51)) << i;
    gatedAt50 += holds(at51.comorbidities, copd) ? 1 : 0;

    // Dropping hepatitis C without cirrhosis changes how the labs are decided; any other
    // difference at 40 must leave the labs and the genetic note untouched.
    if (holds(at41.comorbidities, hepatitisC) && !holds(at41.comorbidities, cirrhosis)) continue;
    EXPECT_EQ(at40.geneticTestingNote, at41.geneticTestingNote) << i;
    EXPECT_EQ(labsOf(at40), labsOf(at41)) << i;
    // Counts diabetes among the charts that were really compared, so the check after the loop
    // shows that the gate at 40 was put to use.
    gatedAt40 += holds(at41.comorbidities, diabetes) ? 1 : 0;
  }
  EXPECT_GT(gatedAt40, 0);
  EXPECT_GT(gatedAt50, 0);
}

// Runs both gate tests once per seed, up to the top of the panel seed range.
INSTANTIATE_TEST_SUITE_P(Seeds, ChartGateTest, ::testing::Values(0u, 9u, 1000000000u));

}  // namespace
}  // namespace tavrin
