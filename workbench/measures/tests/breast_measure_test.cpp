// CMS125FHIRBreastCancerScreening 0.4.000 on small records, measurement period 2026.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "tavrin/measures/evaluate_measure.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

// The value sets are built on the first call and shared by later ones. The result can point into
// p.facts, so a test that checks evidence or exclusion must keep the record in a named variable; a
// temporary is enough for reading a flag.
MeasureResult breast2026(const PatientRecord& p) {
  static const ValueSetIndex sets = testValueSets();
  return evaluateMeasure(MeasureId::breast, p, sets, MeasurePeriod::calendarYear(2026));
}

// A woman of that birth date with a finished office visit in 2026.
PatientRecord breastPatient(std::string_view birthDate, char sex = 'F') {
  PatientRecord p = person(birthDate, sex);
  // The visit lies wholly inside 2026 and satisfies the encounter criterion, so tests built on
  // this record vary only the criterion they are about.
  p.facts.push_back(encounter("office-visit", span("2026-02-10T09:00:00Z", "2026-02-10T09:30:00Z")));
  return p;
}

TEST(BreastMeasure, InitialPopulationIsAge42To74AtTheEndOfThePeriod) {
  struct Case {
    const char* birthDate;
    bool inPopulation;
  };
  // Each limit is tested by two birth dates one day apart. Someone born 1984-12-31 turns 42 on
  // 2026-12-31 and is in; born a day later, she is still 41 then and is out.
  const Case cases[] = {
      {"1985-01-01", false},  // 41
      {"1984-12-31", true},   // 42 on the period's last day
      {"1952-01-01", true},   // 74
      {"1951-12-31", false},  // 75
  };
  for (const Case& c : cases)
    EXPECT_EQ(breast2026(breastPatient(c.birthDate)).initialPopulation, c.inPopulation) << c.birthDate;
}

// The measure reads Patient.sex, the US Core sex extension's valueCode, and never gender.
TEST(BreastMeasure, OnlyWomenByTheSexExtensionsCode) {
  struct Case {
    const char* name;
    std::string extension;
    std::string gender;
    bool inPopulation;
  };
  // Extension and gender are set to disagree in both directions, which shows that the extension
  // alone decides. The code must match in full: "F" fails although a person would read it as
  // female.
  const Case cases[] = {
      {"extension female", "248152002", "female", true},
      {"extension female, gender male", "248152002", "male", true},
      {"no extension, gender female", "", "female", false},
      {"extension male", "248153007", "female", false},
      {"extension UNK", "UNK", "female", false},
      {"extension F (not the code read)", "F", "female", false},
  };
  for (const Case& c : cases) {
    PatientRecord p = breastPatient("1970-01-01");
    p.sexExtension = c.extension;
    p.gender = c.gender;
    p.sex = 'F';  // the worklist's reading leaves the measure alone
    const MeasureResult r = breast2026(p);
    EXPECT_EQ(r.initialPopulation, c.inPopulation) << c.name;
    // Only the empty extension counts as a missing fact. Another code is a definite no, for which
    // evaluateScreening leaves unknownBecause unset.
    if (c.extension.empty()) {
      EXPECT_EQ(r.unknownBecause, "US Core sex extension") << c.name;
    }
  }
}

TEST(BreastMeasure, QualifyingEncounterMustBeFinishedAndWithinThePeriod) {
  struct Case {
    const char* code;
    TimeSpan when;
    const char* status;
    bool inPopulation;
  };
  // The population needs a visit that is certainly inside the period. May 2026 passes although its
  // days are unknown, since every day of it lies in the year, whereas an open end or a start on
  // 2025-12-31 fails.
  const Case cases[] = {
      {"office-visit", span("2026-03-01", "2026-03-01"), "finished", true},
      {"wellness-visit", at("2026-12-31"), "finished", true},
      {"office-visit", span("2026-03-01", "2026-03-01"), "planned", false},
      {"office-visit", span("2025-12-31", "2026-01-01"), "finished", false},  // not within the period
      {"office-visit", span("2026-03-01", ""), "finished", false},            // no end: runs past the period
      {"inpatient-stay", at("2026-03-01"), "finished", false},                // not a qualifying type
      {"office-visit", span("2026", "2026"), "finished", false},              // a year is not within day of the year
      {"office-visit", span("2026-05", "2026-05"), "finished", true},
  };
  for (const Case& c : cases) {
    // Starts from person rather than breastPatient, because the office visit added there would
    // qualify by itself and hide the result of the visit under test.
    PatientRecord p = person("1970-01-01");
    p.facts.push_back(encounter(c.code, c.when, c.status));
    EXPECT_EQ(breast2026(p).initialPopulation, c.inPopulation) << c.code << " " << c.status;
  }
}

TEST(BreastMeasure, MammogramMustEndFromOctoberFirstTwoYearsBeforeToThePeriodEnd) {
  struct Case {
    Fact mammogram;
    bool numerator;
  };
  // Identical to a mammogram that counts except for its category, so a failure of this case points
  // to the category filter alone.
  Fact noCategory = imaging("mammogram", at("2025-05-05"));
  noCategory.category.clear();
  // The window runs from 2024-10-01 to 2026-12-31, and the first three cases sit on its edges. The
  // study from 2024-09-20 to 2024-10-02 starts before the window but counts, since its end is what
  // is placed. Of the statuses, amended is accepted and preliminary is not.
  const Case cases[] = {
      {imaging("mammogram", at("2024-09-30")), false},
      {imaging("mammogram", at("2024-10-01")), true},
      {imaging("mammogram", at("2026-12-31")), true},
      {imaging("mammogram", at("2026")), false},                       // the year is undecided at the day
      {imaging("mammogram", at("2025")), true},                        // decided at the year
      {imaging("mammogram", span("2024-09-20", "2024-10-02")), true},  // placed by its end
      {imaging("mammogram", span("2025-05-05", "")), false},           // no end: never ends in the window
      {imaging("mammogram", at("2025-05-05"), "preliminary"), false},
      {imaging("mammogram", at("2025-05-05"), "amended"), true},
      {noCategory, false},  // a diagnostic study is an imaging observation
  };
  for (const Case& c : cases) {
    PatientRecord p = breastPatient("1970-01-01");
    p.facts.push_back(c.mammogram);
    const MeasureResult r = breast2026(p);
    // The denominator must hold in every case, so a false numerator can only come from the
    // mammogram and not from a patient who dropped out earlier.
    EXPECT_TRUE(r.denominator);
    EXPECT_EQ(r.numerator, c.numerator) << c.mammogram.when.start.text << " " << c.mammogram.status;
    if (c.numerator) {
      // Compares addresses, not contents: the evidence has to be the very fact held in this
      // record, which is the last one added.
      EXPECT_EQ(r.evidence, &p.facts.back());
    }
  }
}

TEST(BreastMeasure, AYearOnlyMammogramThatMayFallBeforeTheWindowDoesNotCount) {
  PatientRecord p = breastPatient("1970-01-01");
  // The year 2024 covers days on both sides of the window's start on 2024-10-01, so the hit is
  // uncertain rather than outside. The result then asks for a precise date instead of saying that
  // no mammogram was found.
  p.facts.push_back(imaging("mammogram", at("2024")));
  const MeasureResult r = breast2026(p);
  EXPECT_FALSE(r.numerator);
  EXPECT_EQ(r.unknownBecause, "precise date of the mammogram");
  EXPECT_NE(r.reason.find("2024 too imprecise"), std::string::npos) << r.reason;
}

TEST(BreastMeasure, MastectomyExclusions) {
  Fact unspecifiedRight = condition("mastectomy-unspecified", at("2019-01-01"));
  // The body site supplies the side that the diagnosis code leaves open. Together with a left
  // mastectomy this makes both sides, while the same diagnosis without a body site adds nothing.
  unspecifiedRight.bodySite = {{std::string(snomed), "24028007", "Right"}};
  Fact unspecifiedNoSide = condition("mastectomy-unspecified", at("2019-01-01"));
  Fact refuted = condition("history-bilateral-mastectomy", at("2019-01-01"));
  // Apart from the date, only the verification status separates this fact from the history case
  // that does exclude.
  refuted.verification = "refuted";
  struct Case {
    const char* name;
    std::vector<Fact> facts;
    bool excluded;
  };
  // Exclusion needs both breasts: one bilateral fact, or a left and a right one, which may come
  // from different kinds of fact and different years. The remaining cases vary date, status and
  // verification on a bilateral fact that would otherwise exclude.
  const Case cases[] = {
      {"left and right procedures",
       {procedure("left-mastectomy", at("2015-01-01")), procedure("right-mastectomy", at("2018-01-01"))},
       true},
      {"left procedure, status post right",
       {procedure("left-mastectomy", at("2015-01-01")), condition("status-post-right-mastectomy", at("2016-01-01"))},
       true},
      {"left procedure, unspecified side coded right",
       {procedure("left-mastectomy", at("2015-01-01")), unspecifiedRight},
       true},
      {"left procedure, unspecified without a side",
       {procedure("left-mastectomy", at("2015-01-01")), unspecifiedNoSide},
       false},
      {"one side only", {procedure("left-mastectomy", at("2015-01-01"))}, false},
      {"bilateral procedure", {procedure("bilateral-mastectomy", at("2026-12-30"))}, true},
      // "on or before end of" compares to the millisecond: a day equal to the last one is unknown.
      {"bilateral procedure on the last day, no time", {procedure("bilateral-mastectomy", at("2026-12-31"))}, false},
      {"bilateral procedure on the last day at noon",
       {procedure("bilateral-mastectomy", at("2026-12-31T12:00:00Z"))},
       true},
      {"bilateral procedure after the period", {procedure("bilateral-mastectomy", at("2027-01-01"))}, false},
      {"bilateral procedure not completed", {procedure("bilateral-mastectomy", at("2020-01-01"), "not-done")}, false},
      {"history of bilateral mastectomy", {condition("history-bilateral-mastectomy", at("2010-01-01"))}, true},
      {"refuted history", {refuted}, false},
  };
  for (const Case& c : cases) {
    PatientRecord p = breastPatient("1970-01-01");
    for (const Fact& f : c.facts) p.facts.push_back(f);
    const MeasureResult r = breast2026(p);
    EXPECT_EQ(r.denominatorExclusion, c.excluded) << c.name << ": " << r.reason;
    // Only the presence of a fact is checked, since an exclusion made of two facts does not settle
    // here which of them is reported.
    if (c.excluded) {
      EXPECT_NE(r.exclusion, nullptr) << c.name;
    }
  }
}

}  // namespace
}  // namespace tavrin::measures
