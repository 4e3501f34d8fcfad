// CMS130FHIRColorectalCancerScreening 0.4.000 on small records, measurement period 2026.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "tavrin/measures/evaluate_measure.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

// As the value sets are static, they are loaded once for all the tests here. A returned evidence
// or exclusion pointer is valid only while the caller's record lives.
MeasureResult colorectal2026(const PatientRecord& p) {
  static const ValueSetIndex sets = testValueSets();
  return evaluateMeasure(MeasureId::colorectal, p, sets, MeasurePeriod::calendarYear(2026));
}

// The default sex is male, so the tests using it also show that this measure sets no condition on
// sex.
PatientRecord colorectalPatient(std::string_view birthDate, char sex = 'M') {
  PatientRecord p = person(birthDate, sex);
  p.facts.push_back(encounter("telephone-visit", at("2026-05-05")));
  return p;
}

TEST(ColorectalMeasure, InitialPopulationIsAge46To75OfEitherSex) {
  struct Case {
    const char* birthDate;
    char sex;
    bool inPopulation;
  };
  // Ages are taken on 2026-12-31: born 1980-12-31 makes 46 that day, one day later 45. The unknown
  // sex 'U' is still included.
  const Case cases[] = {
      {"1981-01-01", 'M', false},  // 45
      {"1980-12-31", 'M', true},   // 46
      {"1951-01-01", 'U', true},   // 75
      {"1950-12-31", 'F', false},  // 76
  };
  for (const Case& c : cases)
    EXPECT_EQ(colorectal2026(colorectalPatient(c.birthDate, c.sex)).initialPopulation, c.inPopulation) << c.birthDate;
}

TEST(ColorectalMeasure, EachTestCountsFromItsOwnWindowStart) {
  struct Case {
    Fact test;
    bool numerator;
  };
  // A result without a value is no proof of a completed test, so this one must fail although its
  // date lies in the window.
  Fact fobtWithoutValue = lab("fobt", at("2026-03-01"));
  fobtWithoutValue.hasValue = false;
  // Most tests come in pairs, the first day of the window and the day before it. Ages are turned
  // into dates from the birth date 1960-01-01: the range 50 to 57 ends on 2017-12-31, after the
  // colonoscopy window opens on 2017-01-01, so it counts by its end even though it begins years
  // earlier.
  const Case cases[] = {
      {lab("fobt", at("2026-01-01")), true},
      {lab("fobt", at("2025-12-31")), false},
      {lab("fobt", at("2026-05")), true},   // decided at the month
      {lab("fobt", at("2026-12")), false},  // unknown at the day: not counted
      {fobtWithoutValue, false},
      {lab("fobt", at("2026-03-01"), "registered"), false},
      {lab("sdna-fit", at("2024-01-01")), true},
      {lab("sdna-fit", at("2023-12-31")), false},
      {procedure("flexible-sigmoidoscopy", at("2022-01-01")), true},
      {procedure("flexible-sigmoidoscopy", at("2021-12-31")), false},
      {imaging("ct-colonography", at("2022-01-01")), true},
      {imaging("ct-colonography", at("2021-12-31")), false},
      {procedure("colonoscopy", at("2017-01-01")), true},
      {procedure("colonoscopy", at("2016-12-31")), false},
      {procedure("colonoscopy", ageOf(60)), true},   // 2020-01-01 … 2020-12-31
      {procedure("colonoscopy", ageOf(55)), false},  // ends 2015-12-31
      {procedure("colonoscopy", ageOf(50, 57)), true},
      {procedure("colonoscopy", at("2017-01-01"), "Completed"), true},  // status compared without case
      {procedure("colonoscopy", at("2020-01-01"), "in-progress"), false},
  };
  for (const Case& c : cases) {
    PatientRecord p = colorectalPatient("1960-01-01");
    p.facts.push_back(c.test);
    EXPECT_EQ(colorectal2026(p).numerator, c.numerator) << c.test.code.front().code << " " << c.test.when.start.text
                                                        << " " << c.test.when.age.low << " " << c.test.status;
  }
}

// A test dated by the patient's age says so, with the day the measure placed it on.
TEST(ColorectalMeasure, ATestAtAnAgeIsNamedByIt) {
  PatientRecord p = colorectalPatient("1960-01-01");
  p.facts.push_back(procedure("colonoscopy", ageOf(60)));
  // The day in brackets is the end of the year in which the patient was 60, the day by which the
  // test is placed.
  EXPECT_EQ(colorectal2026(p).reason, "colonoscopy at age 60 (2020-12-31)");
  PatientRecord colectomy = colorectalPatient("1960-01-01");
  colectomy.facts.push_back(procedure("total-colectomy", ageOf(50, 52)));
  // An exclusion is worded from the fact's own timing, so the age range appears without a day.
  EXPECT_EQ(colorectal2026(colectomy).reason, "excluded: total colectomy at age 50\u201352");
}

TEST(ColorectalMeasure, ColorectalCancerAndTotalColectomyExclude) {
  PatientRecord cancer = colorectalPatient("1960-01-01");
  // Cancer in remission still excludes, and here a date on the period's last day is enough without
  // a time.
  cancer.facts.push_back(condition("colon-cancer", at("2026-12-31"), "remission"));
  EXPECT_TRUE(colorectal2026(cancer).denominatorExclusion);

  PatientRecord laterCancer = colorectalPatient("1960-01-01");
  laterCancer.facts.push_back(condition("colon-cancer", at("2027-01-02")));
  EXPECT_FALSE(colorectal2026(laterCancer).denominatorExclusion);

  PatientRecord colectomy = colorectalPatient("1960-01-01");
  colectomy.facts.push_back(procedure("total-colectomy", span("2019-04-01", "2019-04-02")));
  const MeasureResult r = colorectal2026(colectomy);
  EXPECT_TRUE(r.denominatorExclusion);
  // The exclusion must point at the colectomy in this record, not at a copy.
  EXPECT_EQ(r.exclusion, &colectomy.facts.back());
}

}  // namespace
}  // namespace tavrin::measures
