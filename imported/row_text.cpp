/*
 * Holds the wording and matching shared by the row views: site codes and labels, row ids, patient
 * names, text search and ages.
 */
#include "tavrin/imported/row_text.h"

#include "tavrin/base/ascii_case.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::imported {

// The code is also the tail of every row id, so changing one changes the ids that findGapRow
// accepts.
std::string_view measureSiteCode(measures::MeasureId id) {
  switch (id) {
    case measures::MeasureId::breast: return "BREAST";
    case measures::MeasureId::colorectal: return "CRC";
    case measures::MeasureId::cervical: return "CERVICAL";
    case measures::MeasureId::lung: return "LUNG";
  }
  return {};
}

std::string_view measureSiteLabel(measures::MeasureId id) {
  switch (id) {
    case measures::MeasureId::breast: return "Breast cancer screening";
    case measures::MeasureId::colorectal: return "Colorectal cancer screening";
    case measures::MeasureId::cervical: return "Cervical cancer screening";
    case measures::MeasureId::lung: return "Lung cancer screening";
  }
  return {};
}

// The comparison is exact, so "CRC" finds the colorectal measure and "crc" finds none.
std::optional<measures::MeasureId> measureOfSiteCode(std::string_view code) {
  for (measures::MeasureId id : measures::allMeasures)
    if (measureSiteCode(id) == code) return id;
  return std::nullopt;
}

// Patient "p1" with the colorectal measure gives "p1-CRC".
std::string gapRowId(const record::PatientRecord& patient, measures::MeasureId id) {
  return patient.id + "-" + std::string(measureSiteCode(id));
}

// The comma appears only when both names are there.
std::string displayName(const record::PatientRecord& patient) {
  if (patient.family.empty()) return patient.given;
  if (patient.given.empty()) return patient.family;
  return patient.family + ", " + patient.given;
}

bool patientMatches(const record::PatientRecord& p, std::string_view search) {
  if (search.empty()) return true;
  // Lets "Ann Lee" find the patient whose display name is "Lee, Ann".
  const std::string givenFirst = p.given + " " + p.family;
  return containsIgnoringAsciiCase(displayName(p), search) || containsIgnoringAsciiCase(givenFirst, search) ||
         containsIgnoringAsciiCase(p.mrn, search) || containsIgnoringAsciiCase(p.id, search);
}

// Gives an age only when every day the birth date can mean leads to the same one. For a birth date
// of 1980-06 and the day 2024-06-15, June 1 gives 44 and June 30 gives 43, so there is no age;
// from 2024-06-30 on, both give 44.
std::optional<int> ageAt(const record::FhirDate& birthDate, std::int32_t day) {
  if (!birthDate.present()) return std::nullopt;
  // Ages from the earliest and the latest birth day the date can mean.
  const auto years = [&](std::int32_t born) {
    const std::string b = record::dayText(born), d = record::dayText(day);
    int age = std::stoi(d.substr(0, 4)) - std::stoi(b.substr(0, 4));
    // Compares month and day as text, which works because both are zero-padded. Someone born on
    // 02-29 turns a year older on 03-01 in a common year.
    if (d.substr(5) < b.substr(5)) --age;
    return age;
  };
  const int oldest = years(birthDate.firstDay), youngest = years(birthDate.lastDay);
  if (oldest != youngest) return std::nullopt;
  return oldest;
}

}  // namespace tavrin::imported
