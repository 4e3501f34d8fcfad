/*
 * Reduces queue rows to one entry per patient, taken from that patient's first row, and can order
 * the entries by name without regard to ASCII case.
 */
#include "tavrin/queue/roster.h"

#include <algorithm>
#include <unordered_set>

#include "tavrin/base/ascii_case.h"

namespace tavrin {
bool nameLess(std::string_view a, std::string_view b) {
  if (lessIgnoringAsciiCase(a, b)) return true;
  if (lessIgnoringAsciiCase(b, a)) return false;
  // Equal without case: lower case sorts first, as in the usual tertiary rule.
  return a > b;
}

std::vector<RosterEntry> rosterPatients(std::span<const QueueRow> allRows) {
  std::vector<RosterEntry> entries;
  std::unordered_set<std::string_view> seen;
  for (const QueueRow& row : allRows) {
    // Later rows with the same patient id are skipped, so entries come out in first-appearance
    // order.
    if (!seen.insert(row.patientId()).second) continue;
    entries.push_back({row.patientId(), row.patientName(), row.mrn(), row.age, row.department(), row.pcpName()});
  }
  return entries;
}

std::vector<RosterEntry> rosterEntries(std::span<const QueueRow> allRows) {
  std::vector<RosterEntry> entries = rosterPatients(allRows);
  // Stable, so patients with identical names keep the order of their first rows.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RosterEntry& x, const RosterEntry& y) { return nameLess(x.name, y.name); });
  return entries;
}

}  // namespace tavrin
