// CMS124FHIRCervicalCancerScreening 0.4.000 on small records, measurement period 2026.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "tavrin/measures/evaluate_measure.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

MeasureResult cervical2026(const PatientRecord& p) {
  static const ValueSetIndex sets = testValueSets();
  return evaluateMeasure(MeasureId::cervical, p, sets, MeasurePeriod::calendarYear(2026));
}

PatientRecord cervicalPatient(std::string_view birthDate) {
  PatientRecord p = person(birthDate, 'F');
  p.facts.push_back(encounter("office-visit", at("2026-01-15")));
  return p;
}

TEST(CervicalMeasure, InitialPopulationIsWomenAge24To64WithTheirOwnVisitList) {
  struct Case {
    const char* birthDate;
    bool inPopulation;
  };
  const Case cases[] = {{"2003-01-01", false}, {"2002-12-31", true}, {"1962-01-01", true}, {"1961-12-31", false}};
  for (const Case& c : cases) EXPECT_EQ(cervical2026(cervicalPatient(c.birthDate)).initialPopulation, c.inPopulation);

  PatientRecord wellnessOnly = person("1980-01-01", 'F');  // the annual wellness visit is not on CMS124's list
  wellnessOnly.facts.push_back(encounter("wellness-visit", at("2026-01-15")));
  EXPECT_FALSE(cervical2026(wellnessOnly).initialPopulation);
}

TEST(CervicalMeasure, CytologyWithinThreeYearsAndHpvWithinFiveFromAge30) {
  struct Case {
    const char* birthDate;
    Fact test;
    bool numerator;
  };
  Fact papWithoutValue = lab("pap", at("2025-01-01"));
  papWithoutValue.hasValue = false;
  const Case cases[] = {
      {"1980-01-01", lab("pap", at("2024-01-01")), true},
      {"1980-01-01", lab("pap", at("2023-12-31")), false},
      {"1980-01-01", papWithoutValue, false},
      {"1980-01-01", lab("hpv", at("2022-01-01")), true},
      {"1980-01-01", lab("hpv", at("2021-12-31")), false},
      {"1995-06-02", lab("hpv", at("2025-06-01")), false},  // 29 at the test
      {"1995-06-01", lab("hpv", at("2025-06-01")), true},   // 30 on the day of the test
  };
  for (const Case& c : cases) {
    PatientRecord p = cervicalPatient(c.birthDate);
    p.facts.push_back(c.test);
    EXPECT_EQ(cervical2026(p).numerator, c.numerator)
        << c.birthDate << " " << c.test.code.front().code << " " << c.test.when.start.text;
  }
}

TEST(CervicalMeasure, HpvAgeAtTheTestUncertainWithAYearOnlyBirthDate) {
  PatientRecord p = cervicalPatient("1995");
  p.facts.push_back(lab("hpv", at("2025-06-01")));  // 29 or 30
  const MeasureResult r = cervical2026(p);
  EXPECT_TRUE(r.denominator);
  EXPECT_FALSE(r.numerator);
  EXPECT_FALSE(r.unknownBecause.empty());
}

TEST(CervicalMeasure, AbsenceOfCervixExcludes) {
  PatientRecord hysterectomy = cervicalPatient("1970-01-01");
  hysterectomy.facts.push_back(procedure("total-hysterectomy", at("2010-03-03")));
  EXPECT_TRUE(cervical2026(hysterectomy).denominatorExclusion);

  // "ends on or before end of" the period compares to the millisecond: a year, or an instant
  // equal to the end only to the second, is unknown, so no exclusion.
  for (const char* when : {"2026", "2026-12-31"}) {
    PatientRecord imprecise = cervicalPatient("1970-01-01");
    imprecise.facts.push_back(procedure("total-hysterectomy", at(when)));
    EXPECT_FALSE(cervical2026(imprecise).denominatorExclusion) << when;
  }
  for (const auto& [onset, excluded] : {std::pair{"2026-12-31T23:59:59Z", false}, {"2026-12-31T23:59:58Z", true}}) {
    PatientRecord p = cervicalPatient("1970-01-01");
    p.facts.push_back(condition("absent-cervix", at(onset), "active"));
    EXPECT_EQ(cervical2026(p).denominatorExclusion, excluded) << onset;
  }

  PatientRecord diagnosis = cervicalPatient("1970-01-01");
  diagnosis.facts.push_back(condition("absent-cervix", at("2015-06-01"), "active"));
  EXPECT_TRUE(cervical2026(diagnosis).denominatorExclusion);

  // Without an onset (a recordedDate is none) the diagnosis has no known
  // start: no exclusion, and the reason says it might be one.
  PatientRecord undated = cervicalPatient("1970-01-01");
  undated.facts.push_back(condition("absent-cervix", {}, "active"));
  const MeasureResult r = cervical2026(undated);
  EXPECT_FALSE(r.denominatorExclusion);
  EXPECT_NE(r.reason.find("possible exclusion"), std::string::npos) << r.reason;
}

}  // namespace
}  // namespace tavrin::measures
