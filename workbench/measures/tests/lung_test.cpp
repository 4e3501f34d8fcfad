// Lung screening by USPSTF 2021 on small records: eligibility, the facts a record may lack, and
// the annual low-dose CT.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "tavrin/measures/worklist.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

// Takes the code system as well, because the cases answer with LOINC codes as well as SNOMED CT
// ones.
Fact smoking(const char* when, std::string_view system, std::string_view answer) {
  return withValueCode(fact(ResourceType::Observation, loinc, "72166-2", at(when), "final"), system, answer);
}
Fact packYears(const char* when, double value) {
  Fact f = fact(ResourceType::Observation, snomed, "401201003", at(when), "final");
  f.valueQuantity = record::Quantity{value, "{pack-years}", "http://unitsofmeasure.org", "{pack-years}"};
  // The flag is separate from the quantity and has to be set by hand, here as in quitOn().
  f.hasValue = true;
  return f;
}
// Two dates with different roles: when is the day of the observation, quitDate is its answer. The
// answer is kept as text, so a case can give a bare year.
Fact quitOn(const char* when, const char* quitDate) {
  Fact f = fact(ResourceType::Observation, loinc, "74010-0", at(when), "final");
  f.valueText = quitDate;
  f.hasValue = true;
  return f;
}

// Wraps the patient in a panel of one and asks for row 0. The panel is local and is destroyed on
// return, so the row must not keep a pointer into it; callers can read the row's status, reason
// and dates but not its last test.
GapRow lungRowAsOf(const PatientRecord& p, const char* asOf) {
  record::RecordPanel panel;
  panel.files = {"export.ndjson"};
  panel.patients = {p};
  static const ValueSetIndex sets = testValueSets();
  GapRow row = gapRow(panel, 0, MeasureId::lung, sets, day(asOf));
  row.lastTest = nullptr;  // it points into this panel
  return row;
}

// The cases take away or change one fact at a time. A missing or imprecise fact gives unknown, a
// fact that rules the patient out gives na, and an eligible patient is overdue because none of
// these records holds a scan. reasonHas is just a fragment of the reason, so the wording around it
// may change.
TEST(LungScreening, EligibilityAndTheFactsTheRecordLacks) {
  const Fact current = smoking("2025-01-01", snomed, "449868002");
  const Fact former = smoking("2025-01-01", snomed, "8517006");
  struct Case {
    const char* name;
    const char* birthDate;
    std::vector<Fact> facts;
    ScreeningStatus status;
    const char* reasonHas;
  };
  // Ages are those on 2026-06-01: 66, 49 and 81 for the three birth years. Quitting on 2011-06-01
  // is exactly 15 years before and still eligible; 2011-05-31 is a day too far. The bare year 2011
  // covers days on both sides of that limit, so it cannot be decided.
  const Case cases[] = {
      {"no birth date", "", {current, packYears("2025-01-01", 30)}, ScreeningStatus::unknown, "birth date"},
      {"no smoking status", "1960-01-01", {packYears("2025-01-01", 30)}, ScreeningStatus::unknown, "smoking status"},
      {"never smoker", "1960-01-01", {smoking("2025-01-01", loinc, "LA18978-9")}, ScreeningStatus::na, "never smoker"},
      {"current or former not told",
       "1960-01-01",
       {smoking("2025-01-01", snomed, "77176002"), packYears("2025-01-01", 30)},
       ScreeningStatus::unknown,
       "current or former"},
      {"no pack-years", "1960-01-01", {current}, ScreeningStatus::unknown, "pack-years"},
      {"former without quit date",
       "1960-01-01",
       {former, packYears("2025-01-01", 30)},
       ScreeningStatus::unknown,
       "quit date"},
      {"current, 30 pack-years, age 66",
       "1960-01-01",
       {current, packYears("2025-01-01", 30)},
       ScreeningStatus::overdue,
       "eligible"},
      {"19 pack-years", "1960-01-01", {current, packYears("2025-01-01", 19)}, ScreeningStatus::na, "below 20"},
      {"age 49", "1977-01-01", {current, packYears("2025-01-01", 30)}, ScreeningStatus::na, "age 49"},
      {"age 81", "1945-01-01", {current, packYears("2025-01-01", 30)}, ScreeningStatus::na, "age 81"},
      {"former, quit exactly 15 years ago",
       "1960-01-01",
       {former, packYears("2025-01-01", 30), quitOn("2025-01-01", "2011-06-01")},
       ScreeningStatus::overdue,
       "eligible"},
      {"former, quit 15 years and a day ago",
       "1960-01-01",
       {former, packYears("2025-01-01", 30), quitOn("2025-01-01", "2011-05-31")},
       ScreeningStatus::na,
       "more than 15 years"},
      {"former, quit year too imprecise",
       "1960-01-01",
       {former, packYears("2025-01-01", 30), quitOn("2025-01-01", "2011")},
       ScreeningStatus::unknown,
       "quit date"},
      {"the latest smoking status counts",
       "1960-01-01",
       {current, packYears("2025-01-01", 30), smoking("2025-06-01", snomed, "266919005")},
       ScreeningStatus::na,
       "never smoker"},
  };
  for (const Case& c : cases) {
    // person() leaves the birth date unset for an empty text, which is how the first case gets
    // none.
    PatientRecord p = person(c.birthDate, 'M');
    p.facts = c.facts;
    const GapRow row = lungRowAsOf(p, "2026-06-01");
    EXPECT_EQ(row.status, c.status) << c.name << ": " << row.reason;
    EXPECT_NE(row.reason.find(c.reasonHas), std::string::npos) << c.name << ": " << row.reason;
  }
}

TEST(LungScreening, AnnualLowDoseCt) {
  PatientRecord p = person("1960-01-01", 'M');
  p.facts = {smoking("2025-01-01", snomed, "449868002"), packYears("2025-01-01", 30),
             procedure("16334891000119106", at("2025-06-01"))};
  struct Case {
    const char* asOf;
    ScreeningStatus status;
    int daysOverdue;
  };
  // A scan on 2025-06-01 is good for a year. The status turns to due 90 days before 2026-06-01 and
  // to overdue on that day itself, when the count of days overdue is still 0; ten days later it is
  // 10.
  const Case cases[] = {
      {"2026-03-02", ScreeningStatus::satisfied, 0},  // 91 days before the year is up
      {"2026-03-03", ScreeningStatus::due, 0},        // 90 days before
      {"2026-06-01", ScreeningStatus::overdue, 0},
      {"2026-06-11", ScreeningStatus::overdue, 10},
  };
  for (const Case& c : cases) {
    const GapRow row = lungRowAsOf(p, c.asOf);
    EXPECT_EQ(row.status, c.status) << c.asOf << ": " << row.reason;
    // The due date follows from the scan alone, so it is the same for each as-of day.
    EXPECT_EQ(row.dueBy, day("2026-06-01"));
    EXPECT_EQ(row.daysOverdue, c.daysOverdue) << c.asOf;
  }
  // HCPCS G0297 is the scan; G0296, the counselling visit before it, is not.
  PatientRecord counselled = p;
  // The scan is the last fact of the list, so this replaces it and leaves the record without one.
  // Keep the procedure last in p.facts, or another fact would be overwritten.
  counselled.facts.back() = fact(ResourceType::Procedure, "http://www.nlm.nih.gov/research/umls/hcpcs", "G0296",
                                 at("2026-01-05"), "completed");
  EXPECT_EQ(lungRowAsOf(counselled, "2026-03-01").status, ScreeningStatus::overdue);
  // Just the code changes; with the same date of 2026-01-05 the visit now counts as a scan less
  // than two months old.
  counselled.facts.back().code.front().code = "G0297";
  EXPECT_EQ(lungRowAsOf(counselled, "2026-03-01").status, ScreeningStatus::satisfied);
}

}  // namespace
}  // namespace tavrin::measures
