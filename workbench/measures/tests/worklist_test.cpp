// The worklist as of a day: statuses, next due days from the measures' windows, texts from the
// record and the priority order.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "tavrin/measures/sex_reading.h"
#include "tavrin/measures/worklist.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

// The order of the file names matters: the first number of a fact's source selects the file, so 0
// reads as export.ndjson and 1 as bundle.json in the evidence texts.
record::RecordPanel panelOf(std::vector<PatientRecord> patients) {
  record::RecordPanel panel;
  panel.files = {"export.ndjson", "bundle.json"};
  panel.patients = std::move(patients);
  return panel;
}

// Builds a one-patient panel, asks for its breast row and returns the row by value. The panel dies
// on return, so pointers into it are cleared first; a test that needs lastTest has to hold its own
// panel, as the colorectal test does.
GapRow breastRow(const PatientRecord& p, const char* asOf) {
  static const ValueSetIndex sets = testValueSets();
  const record::RecordPanel panel = panelOf({p});
  GapRow row = gapRow(panel, 0, MeasureId::breast, sets, day(asOf));
  row.lastTest = nullptr;  // it points into this panel
  // These two are cleared for the same reason as lastTest: they may refer to facts of the panel
  // that is about to be destroyed.
  row.result.evidence = row.result.exclusion = nullptr;
  return row;
}

// Looks at one mammogram from five as-of days. It counts through 2026, so the due day stays
// 2027-01-01 while the status moves: satisfied up to 91 days ahead, due from 90 days ahead,
// overdue from the due day itself. That day has 0 days overdue, and 1 February has 31.
TEST(Worklist, MammogramStatusThroughItsWindows) {
  PatientRecord p = person("1970-01-01");
  p.facts.push_back(imaging("mammogram", at("2024-11-15")));
  struct Case {
    const char* asOf;
    ScreeningStatus status;
    const char* dueBy;
    int daysOverdue;
  };
  const Case cases[] = {
      {"2025-03-01", ScreeningStatus::satisfied, "2027-01-01", 0},
      {"2026-10-02", ScreeningStatus::satisfied, "2027-01-01", 0},  // 91 days before it is due
      {"2026-10-03", ScreeningStatus::due, "2027-01-01", 0},
      {"2027-01-01", ScreeningStatus::overdue, "2027-01-01", 0},
      {"2027-02-01", ScreeningStatus::overdue, "2027-01-01", 31},
  };
  for (const Case& c : cases) {
    const GapRow row = breastRow(p, c.asOf);
    EXPECT_EQ(row.status, c.status) << c.asOf << ": " << row.reason;
    EXPECT_EQ(row.dueBy, day(c.dueBy)) << c.asOf;
    EXPECT_EQ(row.daysOverdue, c.daysOverdue) << c.asOf;
    EXPECT_EQ(row.lastEvidenceOn, day("2024-11-15"));
  }
  // Before 1 October the 2026 window does not reach it: counted through 2025 only.
  PatientRecord september = person("1970-01-01");
  // One day short of 1 October 2024, which brings the due day forward a whole year compared with
  // the November mammogram above.
  september.facts.push_back(imaging("mammogram", at("2024-09-30")));
  EXPECT_EQ(breastRow(september, "2025-03-01").dueBy, day("2026-01-01"));
}

// Without the sex extension the worklist works a woman's breast row by her gender, while the
// measure's own verdict leaves her out, and the row says so; panels count such patients.
TEST(Worklist, AWomanWithoutTheSexExtensionIsWorkedAndTheMeasureLeavesHerOut) {
  PatientRecord p = person("1970-01-01");
  p.sexExtension.clear();
  p.gender = "female";
  p.facts.push_back(imaging("mammogram", at("2024-11-15")));
  const GapRow row = breastRow(p, "2026-03-01");
  // The status and the result come from two evaluations that read sex differently, so a satisfied
  // row beside a patient outside the initial population is the intended outcome here.
  EXPECT_EQ(row.status, ScreeningStatus::satisfied);
  EXPECT_FALSE(row.result.initialPopulation);
  EXPECT_EQ(row.result.unknownBecause, "US Core sex extension");
  EXPECT_EQ(row.measureNote,
            "No US Core sex extension: the measure leaves this patient out; the worklist uses the recorded gender "
            "(female)");
  EXPECT_EQ(breastRow(person("1970-01-01"), "2026-03-01").measureNote, "");

  PatientRecord coded = p;
  // An extension that is present but holds "F" is counted apart from a missing one. The panel
  // below therefore has two patients without the extension, one coded otherwise, and one plain
  // fixture patient who appears in neither count.
  coded.sexExtension = "F";
  EXPECT_EQ(sexReadingSummary(countSexReadings(panelOf({p, p, coded, person("1970-01-01")}))),
            "2 patients have no sex extension: the breast and cervical measures leave them out; the worklist uses "
            "their recorded gender. 1 patient has a sex extension coded otherwise than SNOMED CT 248152002: the "
            "breast and cervical measures leave them out; the worklist reads them as female.");
  EXPECT_EQ(sexReadingSummary(countSexReadings(panelOf({person("1970-01-01")}))), "");
}

// Pins the full wording, since the evidence must lead back to the source line. The mammogram
// counts through 2024 and falls due on 2025-01-01; 1 April is 90 days later (31 + 28 + 31), and
// the overdue base of 2,000,000 plus 90 gives the priority.
TEST(Worklist, TextsNameTheFactAndWhereItWasRead) {
  PatientRecord p = person("1970-01-01");
  Fact mammogram = imaging("mammogram", at("2023-03-02T10:00:00Z"));
  mammogram.source = {0, 1234, 0};
  p.facts.push_back(mammogram);
  const GapRow row = breastRow(p, "2025-04-01");  // counted through 2024: the 2025 window opens 2023-10-01
  EXPECT_EQ(row.status, ScreeningStatus::overdue);
  EXPECT_EQ(row.evidence, "Mammogram 2023-03-02 (Observation, LOINC mammogram, file export.ndjson line 1234)");
  EXPECT_EQ(row.reason, "No mammogram since 2023-03-02; next due 2025-01-01; no qualifying visit in 2025 yet");
  EXPECT_EQ(row.daysOverdue, 90);
  EXPECT_EQ(row.priority, 2'000'090);
}

// Runs the breast row through its outcomes, all as of 2026-05-01. Reasons are matched as
// substrings, because a row may carry further notes such as the missing visit. Ages are taken at
// the end of 2026: a birth year of 1984 is enough to give 42, and December 1985 gives 41, one
// short. The year-only mammogram is unknown because 2024 has days on both sides of 1 October,
// where the 2026 window opens.
TEST(Worklist, RowsForEachKindOfPatient) {
  Fact mastectomy = procedure("bilateral-mastectomy", at("2015-07-07"));
  mastectomy.source = {1, 80, 3};
  struct Case {
    const char* name;
    PatientRecord patient;
    std::vector<Fact> facts;
    ScreeningStatus status;
    const char* reasonHas;
  };
  const Case cases[] = {
      {"never screened",
       person("1980-05-05"),
       {},
       ScreeningStatus::overdue,
       "No mammogram on record; due since 2022-01-01 (age 42 in 2022)"},
      {"too young", person("1990-01-01"), {}, ScreeningStatus::na, "age 36 at the end of 2026 (42\u201374)"},
      {"a man", person("1970-01-01", 'M'), {}, ScreeningStatus::na, "Not female"},
      {"sex not recorded", person("1970-01-01", 'U'), {}, ScreeningStatus::unknown, "Sex not recorded"},
      {"no birth date", person(""), {}, ScreeningStatus::unknown, "Birth date missing"},
      {"birth year at the age boundary", person("1984"), {}, ScreeningStatus::overdue, "age 42"},
      {"birth month a year short", person("1985-12"), {}, ScreeningStatus::na, "age 41"},
      {"excluded",
       person("1970-01-01"),
       {mastectomy},
       ScreeningStatus::na,
       "Excluded: bilateral mastectomy 2015-07-07 (Procedure, SNOMED bilateral-mastectomy, file bundle.json entry 3 "
       "(line 80))"},
      {"year-only mammogram",
       person("1970-01-01"),
       {imaging("mammogram", at("2024"))},
       ScreeningStatus::unknown,
       "2024 too imprecise"},
      {"a mammogram after the as-of day is not yet there",
       person("1970-01-01"),
       {imaging("mammogram", at("2026-05-02"))},
       ScreeningStatus::overdue,
       "No mammogram on record"},
      {"visit this year",
       person("1970-01-01"),
       {encounter("office-visit", at("2026-02-02")), imaging("mammogram", at("2025-02-02"))},
       ScreeningStatus::satisfied,
       "Mammogram 2025-02-02 counts through 2026; next due 2027-01-01"},
  };
  for (const Case& c : cases) {
    PatientRecord p = c.patient;
    for (const Fact& f : c.facts) p.facts.push_back(f);
    const GapRow row = breastRow(p, "2026-05-01");
    EXPECT_EQ(row.status, c.status) << c.name << ": " << row.reason;
    EXPECT_NE(row.reason.find(c.reasonHas), std::string::npos) << c.name << ": " << row.reason;
  }
}

// The older test wins when it covers more years: the 2018 colonoscopy counts through 2027, while
// the 2025 blood test stops counting at the end of 2025. Choosing by test date would turn this
// patient overdue.
TEST(Worklist, ColorectalKeepsTheTestThatCountsLongest) {
  static const ValueSetIndex sets = testValueSets();
  PatientRecord p = person("1960-01-01", 'M');
  p.facts = {procedure("colonoscopy", at("2018-04-04")), lab("fobt", at("2025-09-09"))};
  const record::RecordPanel panel = panelOf({p});
  const GapRow row = gapRow(panel, 0, MeasureId::colorectal, sets, day("2026-05-01"));
  EXPECT_EQ(row.status, ScreeningStatus::satisfied) << row.reason;
  // Compared with the panel's own copy of the fact, since panelOf copied the patient and the facts
  // in p have other addresses.
  EXPECT_EQ(row.lastTest, &panel.patients[0].facts[0]);
  EXPECT_EQ(row.dueBy, day("2028-01-01"));

  PatientRecord fobtOnly = person("1960-01-01", 'M');
  fobtOnly.facts = {lab("fobt", at("2025-09-09"))};
  const record::RecordPanel fobtPanel = panelOf({fobtOnly});
  const GapRow fobtRow = gapRow(fobtPanel, 0, MeasureId::colorectal, sets, day("2026-05-01"));
  EXPECT_EQ(fobtRow.status, ScreeningStatus::overdue);
  EXPECT_EQ(fobtRow.dueBy, day("2026-01-01"));
  // The measure's general test noun differs from this test's noun, so the reason has to name the
  // test that was actually done.
  EXPECT_NE(fobtRow.reason.find("since fecal occult blood test 2025-09-09"), std::string::npos) << fobtRow.reason;
}

// The first half checks that the bands do not overlap: the least urgent overdue row (2,000,000)
// still beats the most urgent due row (1,000,090), and the least urgent due row (1,000,001) beats
// unknown (1). The second half checks the sorted list of a whole panel.
TEST(Worklist, PriorityOrdersOverdueThenDueThenUnknown) {
  EXPECT_GT(rowPriority(ScreeningStatus::overdue, 0, 0), rowPriority(ScreeningStatus::due, 0, 1));
  EXPECT_GT(rowPriority(ScreeningStatus::overdue, 40, 0), rowPriority(ScreeningStatus::overdue, 39, 0));
  EXPECT_GT(rowPriority(ScreeningStatus::due, 0, 1), rowPriority(ScreeningStatus::due, 0, 90));
  EXPECT_GT(rowPriority(ScreeningStatus::due, 0, 90), rowPriority(ScreeningStatus::unknown, 0, 0));
  EXPECT_GT(rowPriority(ScreeningStatus::unknown, 0, 0), rowPriority(ScreeningStatus::satisfied, 0, 0));
  EXPECT_EQ(rowPriority(ScreeningStatus::na, 0, 0), 0);

  static const ValueSetIndex sets = testValueSets();
  PatientRecord satisfied = person("1970-01-01");
  satisfied.facts = {imaging("mammogram", at("2026-01-05"))};
  PatientRecord neverScreened = person("1970-01-01");
  const record::RecordPanel panel = panelOf({satisfied, neverScreened});
  const std::vector<GapRow> rows = worklistRows(panel, sets, day("2026-05-01"));
  // Two patients times four measures: satisfied and inapplicable rows stay in the list and are not
  // filtered out.
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_GE(rows[i - 1].priority, rows[i].priority);
    if (rows[i - 1].priority == rows[i].priority) {
      // Rebuilds the position before sorting, patient first and then measure, so equal priorities
      // must keep that order. The factor 4 is the number of measures and has to change if one is
      // added.
      const auto order = [](const GapRow& r) { return r.patientIndex * 4 + static_cast<unsigned>(r.measure); };
      EXPECT_LT(order(rows[i - 1]), order(rows[i]));
    }
  }
  // Both women have had no cervical screening since they turned 24, the longest overdue: patient order.
  EXPECT_EQ(rows[0].patientIndex, 0u);
  EXPECT_EQ(rows[0].measure, MeasureId::cervical);
  EXPECT_EQ(rows[1].patientIndex, 1u);
  EXPECT_EQ(rows[1].measure, MeasureId::cervical);
  // Satisfied scores 0, which puts the covered mammogram of the first patient behind the overdue
  // and unknown rows.
  EXPECT_EQ(rows.back().status, ScreeningStatus::satisfied);
  EXPECT_EQ(rows.back().measure, MeasureId::breast);
}

}  // namespace
}  // namespace tavrin::measures
