#pragma once
// Charts written out for the tests of a site's chart use.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrin/risk/chart_calculators.h"

namespace tavrin::testing {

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

inline Patient patientWith(const ChartSpec& c) {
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

inline const ScreeningSite& site(std::string_view code) {
  return siteRegistry[static_cast<std::size_t>(siteIndexOf(code))];
}

inline std::vector<std::pair<std::string, std::string>> inputsOf(const CalculatorDrilldown& d) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const DrilldownInput& i : d.inputs) out.emplace_back(i.label, i.value);
  return out;
}

inline const std::string colonicAdenoma = "Colonic adenoma(s) noted on prior colonoscopy (structured GI hx)";

// A woman of 45 with a breast and an ovarian / uterine cancer in the family and
// colonic adenomas on file: read by both the breast and the colorectal models.
inline Patient womanWithBreastAndLynchHistory() {
  return patientWith({.age = 45,
                      .sex = 'F',
                      .bmi = 31.5,
                      .family = {"Breast cancer \u2014 mother, dx age 52",
                                 "Ovarian / uterine cancer \u2014 sister (Lynch question on chart)"},
                      .notes = {colonicAdenoma}});
}

// Drill-downs and summaries built in one arena.
class ChartTest : public ::testing::Test {
 protected:
  TextArena arena;
  std::string summary(std::string_view code, const Patient& p, std::uint32_t seed = 0) {
    const auto text = riskSummary(code, p, seed, arena);
    return text ? std::string(*text) : "(null)";
  }
};

}  // namespace tavrin::testing
