/*
 * Draws a synthetic patient and chart from an index and a seed, so the same pair gives the same
 * result on each call. Two separate random streams are used: one for age, sex and birth date, the
 * other for the chart, which takes the age and sex as inputs. The number and order of draws are
 * part of the result, since a draw added, dropped or moved changes whatever is drawn after it in
 * that stream.
 */
#include <algorithm>

#include "tavrin/base/ascii_case.h"
#include "tavrin/patients/identity.h"
#include "tavrin/patients/patient.h"
#include "tavrin/patients/random_stream.h"

namespace tavrin {
namespace {

// The salts lie 77666 apart, more than the 1000 indices of a panel can bridge, so for one seed no
// patient stream starts where a chart stream does.
constexpr std::uint32_t patientSalt = 11111;
constexpr std::uint32_t chartSalt = 88777;

bool anyContains(const ChartRecord& chart, std::initializer_list<std::string_view> needles) {
  for (std::string_view entry : chart.comorbidities)
    for (std::string_view needle : needles)
      if (containsIgnoringAsciiCase(entry, needle)) return true;
  return false;
}

std::string familyHistoryEntry(RandomStream& r) {
  // The cumulative bounds below give the five kinds shares of 28, 22, 18, 14 and 18 percent.
  const double kind = r.next();
  std::string text;
  auto withAge = [&](std::string_view head, std::string_view relative, int age) {
    text.reserve(64);
    text.append(head).append(relative).append(", dx age ").append(std::to_string(age));
  };
  if (kind < 0.28) {
    // The relative is drawn in its own statement because C++ leaves the evaluation order of
    // function arguments open, and the age draw must come second. Ages here run from 45 to 66.
    std::string_view relative = r.next() > 0.5 ? "mother" : "maternal aunt";
    withAge("Breast cancer \u2014 ", relative, 45 + r.nextBelow(22));
  } else if (kind < 0.5) {
    std::string_view relative = r.next() > 0.5 ? "father" : "paternal grandparent";
    withAge("Colorectal cancer \u2014 ", relative, 50 + r.nextBelow(20));
  } else if (kind < 0.68) {
    std::string_view relative = r.next() > 0.5 ? "sibling" : "parent";
    std::string_view smoking = r.next() > 0.4 ? "smoker" : "smoking hx unclear";
    text.append("Lung cancer \u2014 ").append(relative).append(", ").append(smoking);
  } else if (kind < 0.82) {
    std::string_view relative = r.next() > 0.5 ? "mother" : "sister";
    text.append("Ovarian / uterine cancer \u2014 ").append(relative).append(" (Lynch question on chart)");
  } else {
    std::string_view relative = r.next() > 0.5 ? "father" : "uncle";
    withAge("Prostate cancer \u2014 ", relative, 58 + r.nextBelow(15));
  }
  return text;
}

}  // namespace

ChartRecord synthesizeChart(int index, std::uint32_t seed, int age, char sex) {
  RandomStream r = seededRandom(seed, static_cast<std::uint32_t>(index) + chartSalt);
  ChartRecord chart;

  const double smoking = r.next();
  chart.smokingStatus = smoking < 0.52 ? "never" : smoking < 0.78 ? "former" : "current";
  if (chart.smokingStatus == "current") {
    chart.packYears = 5 + r.nextBelow(55);
  } else if (chart.smokingStatus == "former") {
    chart.packYears = 8 + r.nextBelow(42);
    chart.yearsSinceQuit = 1 + r.nextBelow(24);
  }

  const double alcohol = r.next();
  chart.alcoholUse = alcohol < 0.35 ? "none" : alcohol < 0.65 ? "light" : alcohol < 0.9 ? "moderate" : "heavy";
  chart.bmi = 20.5 + r.nextBelow(17);

  // Gives zero, one or two entries, which matches the list's capacity of 2.
  const int familyCount = r.nextBelow(3);
  for (int n = 0; n < familyCount; ++n) chart.familyCancerHistory.push_back(familyHistoryEntry(r));

  // Every note and comorbidity draw is made whatever the sex or age, so later draws never shift.
  if (r.next() < 0.12)
    chart.personalRiskNotes.push_back("Colonic adenoma(s) noted on prior colonoscopy (structured GI hx)");
  // && skips its right side when the left is false, so the draw stands first; testing the sex
  // first would cost a male chart this draw and shift the rest.
  if (r.next() < 0.06 && sex == 'F')
    chart.personalRiskNotes.push_back("Prior cervical dysplasia treated\u2014interval per ASCCP");
  if (r.next() < 0.07)
    chart.personalRiskNotes.push_back("High UV exposure / blistering sunburns in youth (skin risk documentation)");
  if (r.next() < 0.05)
    chart.personalRiskNotes.push_back("CHEK2 variant of uncertain significance\u2014genetics follow-up (demo)");

  if (r.next() < 0.14 && age > 40) chart.comorbidities.push_back("Type 2 diabetes mellitus");
  if (r.next() < 0.08 && age > 40)
    chart.comorbidities.push_back("Chronic hepatitis C \u2014 sustained virologic response (demo)");
  if (r.next() < 0.06) chart.comorbidities.push_back("Cirrhosis \u2014 NASH / metabolic (demo)");
  if (r.next() < 0.07) chart.comorbidities.push_back("Ulcerative colitis \u2014 surveillance in GI (demo)");
  if (r.next() < 0.09 && age > 50) chart.comorbidities.push_back("COPD \u2014 on inhaler therapy");

  const bool liverDisease = anyContains(chart, {"cirrhosis", "hepatitis", "hcc"});
  // Unlike the gates above, || skips this draw when liver disease is present, so the position of
  // later draws depends on it. Other charts get labs 18 percent of the time.
  if (liverDisease || r.next() < 0.18) {
    const bool elevated = anyContains(chart, {"cirrhosis", "hepatitis"});
    HepaticLabs labs{};
    // nextBelow(80) ends at 79, so raised AST runs from 55 to 134, against 22 to 46 otherwise.
    // Both branches take three draws in all.
    labs.astUPerL = elevated ? 55 + r.nextBelow(80) : 22 + r.nextBelow(25);
    labs.altUPerL = elevated ? 48 + r.nextBelow(60) : 20 + r.nextBelow(30);
    labs.platelets10e9PerL = elevated ? 90 + r.nextBelow(60) : 180 + r.nextBelow(120);
    chart.hepaticLabs = labs;
  }

  // One draw decides between the three notes, in bands of 6, 3 and 2 percent; the remaining 89
  // percent get none.
  const double genetic = r.next();
  if (genetic < 0.06)
    chart.geneticTestingNote = "Multigene panel negative for pathogenic variant \u2014 date in genetics note (demo)";
  else if (genetic < 0.09)
    chart.geneticTestingNote = "Lynch syndrome ruled out / IHC normal \u2014 documented in chart (demo)";
  else if (genetic < 0.11)
    chart.geneticTestingNote = "BRCA VUS \u2014 counseling documented; no change to screening per policy (demo)";
  return chart;
}

Patient synthesizePatientWithoutChart(int index, std::uint32_t seed) {
  RandomStream r = seededRandom(seed, static_cast<std::uint32_t>(index) + patientSalt);
  Patient p;
  p.id = patientIdFor(index);
  p.givenName = givenNames[index % 50];
  p.familyName = familyNames[(index * 7) % 51];
  p.mrn = patientMrnFor(index);
  p.age = 22 + r.nextBelow(63);
  p.sex = r.next() > 0.48 ? 'F' : 'M';
  const int month = 1 + r.nextBelow(12);
  // Stopping at 28 keeps the date valid in any month, February included.
  const int day = 1 + r.nextBelow(28);
  p.birthDate = isoDate(2026 - p.age, month, day);
  p.pcpName = clinicianNames[index % 7];
  return p;
}

Patient synthesizePatient(int index, std::uint32_t seed) {
  Patient p = synthesizePatientWithoutChart(index, seed);
  p.ehr = synthesizeChart(index, seed, p.age, p.sex);
  return p;
}

}  // namespace tavrin
