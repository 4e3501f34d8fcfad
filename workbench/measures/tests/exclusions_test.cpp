// The exclusion libraries (Hospice 6.18.000, PalliativeCare 1.18.000, AdvancedIllnessandFrailty
// 1.27.000) through the colorectal measure, measurement period 2026.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "tavrin/measures/evaluate_measure.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

// One row of a case table: the facts are added to a standard patient, and excluded is the
// denominatorExclusion expected. The birth date matters because the frailty and nursing home cases
// also depend on age.
struct ExclusionCase {
  const char* name;
  const char* birthDate;
  std::vector<Fact> facts;
  bool excluded;
};

// The colorectal measure of 2026 for a man with the case's birth date, an
// office visit in the period and the case's facts.
MeasureResult colorectal2026(const ExclusionCase& c) {
  // Built on the first call and shared by the later ones, since evaluating a case does not change
  // the index.
  static const ValueSetIndex sets = testValueSets();
  PatientRecord p = person(c.birthDate, 'M');
  p.facts.push_back(encounter("office-visit", at("2026-01-10")));
  for (const Fact& f : c.facts) p.facts.push_back(f);
  return evaluateMeasure(MeasureId::colorectal, p, sets, MeasurePeriod::calendarYear(2026));
}

// An active order of a dementia medication authored on a day, with what it supplies.
Fact dementiaDrug(const char* authoredOn, record::MedicationSupply supply) {
  Fact f = fact(ResourceType::MedicationRequest, snomed, "dementia-drug", at(authoredOn), "active");
  f.intent = "order";
  // The supply sits behind a shared pointer to const, so copies of the fact in the case tables
  // point to one unchanging object.
  f.supply = std::make_shared<const record::MedicationSupply>(std::move(supply));
  return f;
}

// Works on its own copy of the fact, so an order and a proposal can be built from the same
// ingredients and differ in intent alone.
Fact withIntent(Fact f, std::string intent) {
  f.intent = std::move(intent);
  return f;
}

// The observation's code stays the same and the answer tells the housing apart: 160734000 is the
// nursing home answer in these cases, while "other-housing" is a made-up code that stands for any
// other place.
Fact housing(const char* when, std::string_view answer) {
  return withValueCode(fact(ResourceType::Observation, loinc, "71802-3", at(when), "final"), snomed, answer);
}

TEST(Exclusions, HospicePalliativeFrailtyAndNursingHome) {
  Fact dischargedToHospice = encounter("inpatient-stay", span("2026-03-01", "2026-03-09"));
  // The discharge disposition travels in the encounter's valueCodes. The stay below has the same
  // code and dates but no disposition, so the two cases differ in nothing else.
  dischargedToHospice.valueCodes = {{std::string(snomed), "428361000124107", ""}};
  Fact dischargedHome = encounter("inpatient-stay", span("2026-03-01", "2026-03-09"));
  // The device is the answer to the observation, not its code: "walker" is the frailty device code
  // in testValueSets().
  Fact walkerInUse =
      withValueCode(fact(ResourceType::Observation, loinc, "98181-1", at("2026-04-01"), "final"), snomed, "walker");
  // Several cases sit in pairs on either side of a limit. A hospice encounter ending 2026-01-01
  // touches the period and one ending 2025-12-31 does not. Born 1960-12-31 the patient turns 66 on
  // the last day of 2026; born 1961-01-01 he is still 65 then. Advanced illness from 2025-01-01
  // counts, from 2024-12-31 it does not. Of two housing statuses the later one decides, whichever
  // way it points.
  const ExclusionCase cases[] = {
      {"inpatient stay discharged to hospice", "1960-01-01", {dischargedToHospice}, true},
      {"inpatient stay discharged elsewhere", "1960-01-01", {dischargedHome}, false},
      {"hospice encounter overlapping the period",
       "1960-01-01",
       {encounter("hospice-encounter", span("2025-12-01", "2026-01-01"))},
       true},
      {"hospice encounter before the period",
       "1960-01-01",
       {encounter("hospice-encounter", span("2025-12-01", "2025-12-31"))},
       false},
      {"hospice assessment answered yes",
       "1960-01-01",
       {withValueCode(fact(ResourceType::Observation, loinc, "45755-6", at("2026-02-02"), "final"), snomed,
                      "373066001")},
       true},
      {"hospice order",
       "1960-01-01",
       {withIntent(fact(ResourceType::ServiceRequest, snomed, "hospice-care", at("2026-02-02"), "active"), "order")},
       true},
      {"hospice proposal is not an order",
       "1960-01-01",
       {withIntent(fact(ResourceType::ServiceRequest, snomed, "hospice-care", at("2026-02-02"), "active"), "proposal")},
       false},
      {"hospice diagnosis resolved before the period",
       "1960-01-01",
       {[] {
         // The abatement is what settles this case: a resolved condition without one has an
         // unknown end, and its overlap with the period would be uncertain.
         Fact f = condition("hospice-diagnosis", at("2024-01-01"), "resolved");
         f.abatement = at("2025-06-01");
         return f;
       }()},
       false},
      {"palliative care assessment",
       "1960-01-01",
       {fact(ResourceType::Observation, loinc, "71007-9", at("2026-08-08"), "final")},
       true},
      {"palliative care encounter", "1960-01-01", {encounter("palliative-encounter", at("2026-08-08"))}, true},
      {"frailty with advanced illness at 66",
       "1960-12-31",
       {encounter("frailty-encounter", at("2026-05-01")), condition("advanced-illness", at("2025-01-01"))},
       true},
      {"frailty with advanced illness at 65",
       "1961-01-01",
       {encounter("frailty-encounter", at("2026-05-01")), condition("advanced-illness", at("2025-01-01"))},
       false},
      {"advanced illness begun too early",
       "1952-01-01",
       {encounter("frailty-encounter", at("2026-05-01")), condition("advanced-illness", at("2024-12-31"))},
       false},
      {"frailty device in use with a dementia medication",
       "1952-01-01",
       {walkerInUse, dementiaDrug("2025-02-01", {.daysSupplied = 30})},
       true},
      {"frailty without advanced illness", "1952-01-01", {walkerInUse}, false},
      {"last housing status: nursing home",
       "1952-01-01",
       {housing("2024-01-01", "other-housing"), housing("2025-06-01", "160734000")},
       true},
      {"last housing status: moved out",
       "1952-01-01",
       {housing("2024-01-01", "160734000"), housing("2025-06-01", "other-housing")},
       false},
      {"nursing home at 65", "1961-01-01", {housing("2025-06-01", "160734000")}, false},
  };
  for (const ExclusionCase& c : cases) {
    const MeasureResult r = colorectal2026(c);
    // An exclusion does not take the patient out of the denominator: the two flags are reported
    // side by side, so this holds for excluded and other cases alike.
    EXPECT_TRUE(r.denominator) << c.name;
    EXPECT_EQ(r.denominatorExclusion, c.excluded) << c.name << ": " << r.reason;
  }
}

// A dementia medication counts for the days it supplies: a request's period runs from its start for
// the days supplied, else quantity ÷ (dose × doses a day), times one plus the refills.
TEST(Exclusions, ADementiaMedicationLastsForTheDaysItSupplies) {
  // The frailty half of the rule is met in each case, so the outcome hangs on the medication's
  // period alone.
  Fact walkerInUse =
      withValueCode(fact(ResourceType::Observation, loinc, "98181-1", at("2026-04-01"), "final"), snomed, "walker");
  // 60 tablets at 1 × 2 a day last 30 days. From 2024-12-01 that ends on 2024-12-30, before the
  // look-back; with one refill it is 60 days, up to 2025-01-29, and reaches into it.
  record::MedicationSupply twicePerDay{.quantity = 60, .dose = 1, .frequency = 2, .period = 1, .periodUnit = "d"};
  record::MedicationSupply refilled = twicePerDay;
  refilled.refills = 1;
  record::MedicationSupply bounded;
  // The bounds give the period without any quantity or days supplied, and they run across
  // 2025-01-01.
  bounded.boundsStart = date("2024-06-01");
  bounded.boundsEnd = date("2025-02-01");
  struct Case {
    const char* name;
    const char* authoredOn;
    record::MedicationSupply supply;
    bool excluded;
  };
  // Thirty days from 2024-12-31 run to 2025-01-29, while from 2024-11-30 they end on 2024-12-29.
  // One time of day stands in for a frequency: 30 doses from 2024-12-15 last until 2025-01-13. The
  // ambiguous case shows that a days supply does not help when there is more than one dosage to
  // choose from.
  const Case cases[] = {
      // The look-back year of 2026 starts 2025-01-01.
      {"30 days from the day before the look-back", "2024-12-31", {.daysSupplied = 30}, true},
      {"30 days ending before the look-back", "2024-11-30", {.daysSupplied = 30}, false},
      {"60 tablets, two a day", "2024-12-01", twicePerDay, false},  // 2024-12-01 … 2024-12-30
      {"60 tablets, two a day, one refill", "2024-12-01", refilled, true},
      {"a dose with no frequency: no doses a day", "2024-12-15", {.quantity = 30, .dose = 1}, false},
      {"a dose at one time of day", "2024-12-15", {.quantity = 30, .dose = 1, .timesOfDay = 1}, true},
      {"dosing bounds without a supply", "2024-12-15", bounded, true},
      {"no supply: no period", "2025-06-01", {}, false},
      {"two dosages: none is the one", "2025-06-01", {.ambiguous = true, .daysSupplied = 30}, false},
  };
  for (const Case& c : cases) {
    // Born 1952-01-01, the patient is 74 in 2026, so age does not stand in the way of the frailty
    // rule.
    ExclusionCase e{c.name, "1952-01-01", {walkerInUse, dementiaDrug(c.authoredOn, c.supply)}, c.excluded};
    const MeasureResult r = colorectal2026(e);
    EXPECT_EQ(r.denominatorExclusion, c.excluded) << c.name << ": " << r.reason;
  }
}

// Date-times with offsets are instants, compared with the UTC period and
// ordered as such, whatever the day written in them.
TEST(Exclusions, DateTimesWithOffsetsAreInstantsInUtc) {
  // In the housing pairs the written clock times mislead: 10:00 at +09:00 is 01:00 UTC, and 08:00
  // at -05:00 is 13:00 UTC on the same day. The second assessment is therefore the later one, and
  // swapping the answers swaps the result.
  const ExclusionCase cases[] = {
      {"hospice visit at 00:30 on 1 January 2027 at +05:00, 19:30 UTC in 2026",
       "1960-01-01",
       {encounter("hospice-encounter", at("2027-01-01T00:30:00+05:00"))},
       true},
      {"hospice visit at 23:30 on 31 December 2026 at -05:00, 04:30 UTC in 2027",
       "1960-01-01",
       {encounter("hospice-encounter", at("2026-12-31T23:30:00-05:00"))},
       false},
      {"the later assessment as an instant says nursing home",
       "1952-01-01",
       {housing("2026-12-31T10:00:00+09:00", "other-housing"), housing("2026-12-31T08:00:00-05:00", "160734000")},
       true},
      {"the later assessment as an instant says otherwise",
       "1952-01-01",
       {housing("2026-12-31T10:00:00+09:00", "160734000"), housing("2026-12-31T08:00:00-05:00", "other-housing")},
       false},
  };
  for (const ExclusionCase& c : cases) {
    const MeasureResult r = colorectal2026(c);
    EXPECT_EQ(r.denominatorExclusion, c.excluded) << c.name << ": " << r.reason;
    // A false flag alone could also mean undecided. The reason text tells the two apart, and these
    // instants are precise enough to leave nothing open.
    EXPECT_EQ(r.reason.find("possible exclusion"), std::string::npos) << c.name << ": " << r.reason;
  }
}

// The month 2025-06 may mean the first of June or a later day, so neither assessment is certain to
// be the last. The flag then stays false and the doubt shows up in the reason instead.
TEST(Exclusions, HousingAssessmentsOfTheSameDayWithDifferentAnswersDecideNothing) {
  static const ValueSetIndex sets = testValueSets();
  PatientRecord p = person("1952-01-01", 'M');
  p.facts.push_back(encounter("office-visit", at("2026-01-10")));
  p.facts.push_back(housing("2025-06-01", "160734000"));
  p.facts.push_back(housing("2025-06", "other-housing"));  // may be the later one
  const MeasureResult r = evaluateMeasure(MeasureId::colorectal, p, sets, MeasurePeriod::calendarYear(2026));
  EXPECT_FALSE(r.denominatorExclusion);
  EXPECT_NE(r.reason.find("possible exclusion"), std::string::npos) << r.reason;
}

}  // namespace
}  // namespace tavrin::measures
