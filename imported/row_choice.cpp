/*
 * Filters gap rows by status, site and a patient search, and returns pointers to those that pass,
 * in their original order. The search texts of each patient can be joined once in
 * PatientSearchTexts and passed to chosenRows for repeated searches; without them each patient is
 * matched from the record.
 */
#include "tavrin/imported/row_choice.h"

#include <cstdint>

#include "tavrin/base/ascii_case.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/worklist/status_choice.h"

namespace tavrin::imported {

namespace {

// Between the texts of a patient: no search text of a person holds it.
constexpr char fieldSeparator = '\x1f';

}  // namespace

// Keeps a pointer to the panel, which must outlive this object and keep its patients unchanged,
// since texts_ is indexed by patient position.
PatientSearchTexts::PatientSearchTexts(const record::RecordPanel& panel) : panel_(&panel) {
  texts_.reserve(panel.patients.size());
  for (const record::PatientRecord& p : panel.patients)
    texts_.push_back(displayName(p) + fieldSeparator + p.given + ' ' + p.family + fieldSeparator + p.mrn +
                     fieldSeparator + p.id);
}

bool PatientSearchTexts::matches(std::uint32_t index, std::string_view search) const {
  // A search holding the separator could match across two texts.
  if (search.find(fieldSeparator) != std::string_view::npos) return patientMatches(panel_->patients[index], search);
  return containsIgnoringAsciiCase(texts_[index], search);
}

// The result points into rows, so rows must outlive it and not be resized.
std::vector<const measures::GapRow*> chosenRows(const record::RecordPanel& panel,
                                                const std::vector<measures::GapRow>& rows, const RowChoice& choice,
                                                const PatientSearchTexts* texts) {
  constexpr std::uint8_t unsearched = 0, found = 1, missed = 2;
  // One verdict per patient, because a patient can have a row for each measure and needs matching
  // only once. With no search the vector stays empty and is not indexed.
  std::vector<std::uint8_t> verdict(choice.search.empty() ? 0 : panel.patients.size(), unsearched);
  std::vector<const measures::GapRow*> chosen;
  for (const measures::GapRow& row : rows) {
    // Status and site are compared first, so only patients with a row passing both are searched.
    if (!statusChoiceTakesStatus(choice.status, row.status)) continue;
    if (choice.site != "all" && choice.site != measureSiteCode(row.measure)) continue;
    if (!choice.search.empty()) {
      std::uint8_t& seen = verdict[row.patientIndex];
      if (seen == unsearched) {
        const bool match = texts ? texts->matches(row.patientIndex, choice.search)
                                 : patientMatches(panel.patients[row.patientIndex], choice.search);
        seen = match ? found : missed;
      }
      if (seen == missed) continue;
    }
    chosen.push_back(&row);
  }
  return chosen;
}

}  // namespace tavrin::imported
