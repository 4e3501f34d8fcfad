/*
 * Filters worklist rows by status, site and search text, keeping their order. The cheap
 * comparisons come first, so a patient is searched only when one of their rows has passed them.
 */
#include "tavrin/imported/row_choice.h"

#include <cstdint>

#include "tavrin/imported/row_text.h"

namespace tavrin::imported {

bool statusChosen(std::string_view choice, ScreeningStatus status) {
  if (choice == "all") return true;
  if (choice == "actionable") return isActionable(status);
  // A choice that is neither of the two special words nor a status text selects no rows.
  return choice == statusText(status);
}

std::vector<const measures::GapRow*> chosenRows(const record::RecordPanel& panel,
                                                const std::vector<measures::GapRow>& rows, const RowChoice& choice) {
  constexpr std::uint8_t unsearched = 0, found = 1, missed = 2;
  // One patient can have several rows, so the search outcome is remembered by patient index. With
  // an empty search the table has no elements and is never indexed.
  std::vector<std::uint8_t> verdict(choice.search.empty() ? 0 : panel.patients.size(), unsearched);
  std::vector<const measures::GapRow*> chosen;
  for (const measures::GapRow& row : rows) {
    if (!statusChosen(choice.status, row.status)) continue;
    if (choice.site != "all" && choice.site != measureSiteCode(row.measure)) continue;
    if (!choice.search.empty()) {
      std::uint8_t& seen = verdict[row.patientIndex];
      if (seen == unsearched) seen = patientMatches(panel.patients[row.patientIndex], choice.search) ? found : missed;
      if (seen == missed) continue;
    }
    // The pointers refer into the caller's rows, which must outlive the result and not be
    // reallocated.
    chosen.push_back(&row);
  }
  return chosen;
}

}  // namespace tavrin::imported
