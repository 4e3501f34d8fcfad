#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrin/risk/chart_calculators.h"

namespace tavrin {
namespace {

struct ChartSpec {
  int age = 50;
  char sex = 'M';
  std::string_view smoking = "never";
  std::optional<int> packYears;
  std::optional<int> yearsSinceQuit;
  double bmi = 24.5;
  std::vector<std::string> family;
  std::vector<std::string_view> notes;
  std::vector<std::string_view> comorbidities;
  std::optional<HepaticLabs> labs;
};

Patient patientWith(const ChartSpec& c) {
  Patient p;
  p.age = c.age;
  p.sex = c.sex;
  p.ehr.smokingStatus = c.smoking;
  p.ehr.packYears = c.packYears;
  p.ehr.yearsSinceQuit = c.yearsSinceQuit;
  p.ehr.bmi = c.bmi;
  for (const std::string& f : c.family) p.ehr.familyCancerHistory.push_back(f);
  for (std::string_view n : c.notes) p.ehr.personalRiskNotes.push_back(n);
  for (std::string_view m : c.comorbidities) p.ehr.comorbidities.push_back(m);
  p.ehr.hepaticLabs = c.labs;
  return p;
}

const ScreeningSite& site(std::string_view code) { return siteRegistry[static_cast<std::size_t>(siteIndexOf(code))]; }

std::vector<std::pair<std::string, std::string>> inputsOf(const CalculatorDrilldown& d) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const DrilldownInput& i : d.inputs) out.emplace_back(i.label, i.value);
  return out;
}

const std::string colonicAdenoma = "Colonic adenoma(s) noted on prior colonoscopy (structured GI hx)";

class ChartCalculatorsTest : public ::testing::Test {
 protected:
  TextArena arena;
  std::string summary(std::string_view code, const Patient& p, std::uint32_t seed = 0) {
    const auto text = riskSummary(code, p, seed, arena);
    return text ? std::string(*text) : "(null)";
  }
};

TEST_F(ChartCalculatorsTest, EligibleFormerSmokerLungDrilldown) {
  const Patient p = patientWith({.age = 67, .smoking = "former", .packYears = 30, .yearsSinceQuit = 12, .bmi = 28.5,
                                 .family = {"Lung cancer \u2014 parent, smoker"},
                                 .comorbidities = {"COPD \u2014 on inhaler therapy"}});
  const CalculatorDrilldown* d = buildDrilldown(site("LUNG"), p, ScreeningStatus::due, 0, arena);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->calculatorId, "plcom2012");
  EXPECT_EQ(d->organization, "NCI Division of Cancer Prevention");
  EXPECT_FALSE(d->licenseRequired);
  const std::vector<std::pair<std::string, std::string>> inputs{
      {"Age", "67"},  {"BMI", "28.5"},    {"Pack-years", "30"},          {"Smoking status", "former"},
      {"Years since quit", "12"}, {"COPD", "true"}, {"Family lung cancer", "true"}};
  EXPECT_EQ(inputsOf(*d), inputs);
  EXPECT_EQ(d->numericScore, 2.1);
  EXPECT_EQ(d->tierLabel, "6-year lung cancer risk 2.09% \u00b7 LDCT eligible");
  EXPECT_EQ(d->display, "6-year lung cancer risk 2.09%");
  EXPECT_FALSE(d->percentileNote);
  EXPECT_EQ(d->rationale,
            "PLCOm2012 6-year probability informs LDCT counseling intensity alongside USPSTF eligibility. Current "
            "output: 6-year lung cancer risk 2.09%. Eligible for annual LDCT shared decision / screening (USPSTF 2021 "
            "Grade B).");
  EXPECT_EQ(summary("LUNG", p), "PLCOm2012 6y 2.09% \u00b7 LDCT eligible \u00b7 30 pack-years \u00b7 former smoker "
                                "\u00b7 quit ~12y ago");
}

TEST_F(ChartCalculatorsTest, LungSummariesAcrossSmokingHistories) {
  const Patient quitLongAgo =
      patientWith({.age = 70, .smoking = "former", .packYears = 35, .yearsSinceQuit = 20, .bmi = 24.5});
  const CalculatorDrilldown* d = buildDrilldown(site("LUNG"), quitLongAgo, ScreeningStatus::overdue, 0, arena);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->tierLabel, "6-year lung cancer risk 1.98%");
  EXPECT_TRUE(std::string_view(d->rationale)
                  .ends_with("Current output: 6-year lung cancer risk 1.98%. Not eligible for routine LDCT under "
                             "USPSTF 2021 criteria."));
  EXPECT_EQ(summary("LUNG", quitLongAgo),
            "PLCOm2012 6y 1.98% \u00b7 LDCT not eligible \u00b7 35 pack-years \u00b7 former smoker \u00b7 quit ~20y ago");

  EXPECT_EQ(summary("LUNG", patientWith({.age = 82, .smoking = "current", .packYears = 45, .bmi = 24.5})),
            "PLCOm2012 6y 9.60% \u00b7 LDCT not eligible \u00b7 45 pack-years \u00b7 current smoker (structured social "
            "hx)");

  const Patient young = patientWith({.age = 45, .smoking = "current", .packYears = 22, .bmi = 31.5});
  EXPECT_EQ(summary("LUNG", young), "Below USPSTF 50\u201380 band \u00b7 PLCOm2012 6y 0.15% \u00b7 22 pack-years "
                                    "\u00b7 current smoker (structured social hx)");
  const CalculatorDrilldown* youngDrill = buildDrilldown(site("LUNG"), young, ScreeningStatus::due, 0, arena);
  ASSERT_NE(youngDrill, nullptr);
  EXPECT_EQ(youngDrill->inputs[4].value, "0");  // a current smoker's missing quit time shows as 0

  const Patient never = patientWith({.age = 55});
  const CalculatorDrilldown* nd = buildDrilldown(site("LUNG"), never, ScreeningStatus::unknown, 0, arena);
  ASSERT_NE(nd, nullptr);
  EXPECT_EQ(nd->inputs[2].value, "0");
  EXPECT_EQ(nd->inputs[3].value, "never");
  EXPECT_EQ(nd->inputs[4].value, "0");
  EXPECT_EQ(nd->numericScore, 0.0);
  EXPECT_EQ(nd->tierLabel, "Not applicable \u2014 PLCOm2012 is for ever-smokers");
  EXPECT_EQ(nd->percentileNote, "Patient is a never-smoker; model not applicable.");
  EXPECT_TRUE(std::string_view(nd->rationale)
                  .ends_with("Current output: Not applicable \u2014 PLCOm2012 is for ever-smokers. Not eligible \u2014 "
                             "never smoker per USPSTF LDCT criteria."));
  EXPECT_EQ(summary("LUNG", never),
            "PLCOm2012 N/A (never smoker) \u00b7 USPSTF LDCT not eligible \u00b7 never smoker (structured social hx)");
}

TEST_F(ChartCalculatorsTest, BreastDrilldownAndSummary) {
  const Patient p = patientWith({.age = 45, .sex = 'F', .bmi = 31.5,
                                 .family = {"Breast cancer \u2014 mother, dx age 52",
                                            "Ovarian / uterine cancer \u2014 sister (Lynch question on chart)"},
                                 .notes = {colonicAdenoma}});
  const CalculatorInputs in = *calculatorInputs("BREAST", p);
  EXPECT_EQ(in.get("firstDegreeRelatives").number, 2);
  EXPECT_EQ(in.get("familyBreastCount").number, 2);
  EXPECT_EQ(in.get("biopsies").number, 1);

  const CalculatorDrilldown* d = buildDrilldown(site("BREAST"), p, ScreeningStatus::due, 0, arena);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->calculatorId, "tyrer_cuzick_ibis");
  EXPECT_EQ(d->licenseRequired, true);
  EXPECT_EQ(d->numericScore, 34.3);
  EXPECT_EQ(d->tierLabel, "Illustrative lifetime risk ~34.3% (stub \u2014 license required for IBIS)");
  EXPECT_EQ(d->percentileNote, "BCRAT: 5-year breast cancer risk 0.98% (Gail-based, white female reference cohort)");
  EXPECT_EQ(d->warnings.size(), 2u);  // the Tyrer–Cuzick warnings stay in their own list
  EXPECT_EQ(summary("BREAST", p), "USPSTF biennial screening window \u00b7 TC lifetime ~34.3% \u00b7 BCRAT 5y 0.98% "
                                  "\u00b7 FH breast CA documented");

  const Patient young = patientWith({.age = 30, .sex = 'F', .bmi = 24.5});
  EXPECT_EQ(buildDrilldown(site("BREAST"), young, ScreeningStatus::due, 0, arena)->percentileNote,
            "BCRAT: BCRAT validated for ages ~35\u201390");
  EXPECT_EQ(summary("BREAST", young), "USPSTF biennial screening window \u00b7 TC lifetime ~19.5% \u00b7 BCRAT 5y \u2014");

  const Patient male = patientWith({.age = 60});
  EXPECT_EQ(buildDrilldown(site("BREAST"), male, ScreeningStatus::due, 0, arena), nullptr);
  EXPECT_EQ(summary("BREAST", male), "(null)");
}

TEST_F(ChartCalculatorsTest, ColorectalDrilldownAndSummary) {
  const Patient p = patientWith({.age = 45, .sex = 'F', .bmi = 31.5,
                                 .family = {"Breast cancer \u2014 mother, dx age 52",
                                            "Ovarian / uterine cancer \u2014 sister (Lynch question on chart)"},
                                 .notes = {colonicAdenoma}});
  const CalculatorInputs in = *calculatorInputs("CRC", p);
  EXPECT_TRUE(in.get("personalColorectalCancer").flag);
  EXPECT_EQ(in.get("fdrColorectalCount").number, 0);
  EXPECT_EQ(in.get("fdrEndometrialCount").number, 1);
  EXPECT_EQ(in.get("fdrOtherLynchCount").number, 1);

  const CalculatorDrilldown* d = buildDrilldown(site("CRC"), p, ScreeningStatus::ordered, 0, arena);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->display, "Combined MMR gene mutation probability 47.25% (PREMM5-aligned simplified model)");
  EXPECT_EQ(d->percentileNote, std::string(d->warnings[0]) + " " + std::string(d->warnings[1]));
  const std::vector<std::pair<std::string, std::string>> inputs{
      {"Age", "45"}, {"Sex", "F"}, {"Personal CRC", "true"}, {"FDR colorectal cancers", "0"}};
  EXPECT_EQ(inputsOf(*d), inputs);
  EXPECT_EQ(summary("CRC", p), "FIT / colonoscopy continuum per ACS/NCCN \u00b7 PREMM5 47.25% \u00b7 elevated FH "
                               "warrants genetics review per policy");
}

TEST_F(ChartCalculatorsTest, LiverLabsComeFromTheChartOrTheSeed) {
  struct Case {
    std::uint32_t seed;
    bool cirrhotic;
    HepaticLabs labs;
  };
  const Case cases[] = {{123456, false, {33, 33, 234}}, {777, true, {117, 94, 136}}, {0, false, {22, 20, 180}},
                        {1000, true, {55, 48, 90}},      {999, false, {46, 49, 299}},  {999, true, {134, 107, 149}}};
  for (const Case& c : cases) {
    ChartRecord chart;
    if (c.cirrhotic) chart.comorbidities.push_back("Chronic hepatitis C \u2014 sustained virologic response (demo)");
    const HepaticLabs labs = filledHepaticLabs(chart, c.seed);
    EXPECT_EQ(labs.astUPerL, c.labs.astUPerL) << c.seed;
    EXPECT_EQ(labs.altUPerL, c.labs.altUPerL) << c.seed;
    EXPECT_EQ(labs.platelets10e9PerL, c.labs.platelets10e9PerL) << c.seed;
    EXPECT_FALSE(chart.hepaticLabs);  // the stored chart is never changed
  }

  const Patient noLabs = patientWith({.age = 45});
  EXPECT_EQ(summary("LIVER", noLabs, 123456), "FIB-4 1.10 \u00b7 HCV RNA / cirrhosis surveillance where indicated");
  EXPECT_EQ(buildDrilldown(site("LIVER"), noLabs, ScreeningStatus::due, 123456, arena)->tierLabel,
            "FIB-4 1.10 \u2014 low risk of advanced fibrosis");
  const Patient cirrhotic = patientWith({.age = 58, .comorbidities = {"Cirrhosis \u2014 NASH / metabolic (demo)"}});
  EXPECT_EQ(summary("LIVER", cirrhotic, 777), "FIB-4 5.15 \u00b7 HCV RNA / cirrhosis surveillance where indicated");

  const Patient withLabs = patientWith({.age = 50, .labs = HepaticLabs{40, 25, 200}});
  EXPECT_EQ(summary("LIVER", withLabs, 999), "FIB-4 2.00 \u00b7 HCV RNA / cirrhosis surveillance where indicated");
}

TEST_F(ChartCalculatorsTest, OnlyActionableRowsOfCalculatorSitesGetDrilldowns) {
  const Patient p = patientWith({.age = 60, .sex = 'F', .smoking = "current", .packYears = 30});
  for (ScreeningStatus s : {ScreeningStatus::satisfied, ScreeningStatus::na})
    EXPECT_EQ(buildDrilldown(site("LUNG"), p, s, 0, arena), nullptr);
  EXPECT_EQ(buildDrilldown(site("CERVICAL"), p, ScreeningStatus::due, 0, arena), nullptr);
  EXPECT_EQ(summary("CERVICAL", p), "(null)");
  EXPECT_TRUE(matchesPattern("LUNG CANCER \u2014 parent", {"lung"}));
  EXPECT_FALSE(matchesPattern("Colorectal", {"lung", "breast"}));
}

}  // namespace
}  // namespace tavrin
