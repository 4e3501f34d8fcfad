#include "tavrin/queue/roster.h"

#include <algorithm>
#include <unordered_set>

namespace tavrin {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool nameLess(std::string_view a, std::string_view b) {
  const auto folded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return fold(x) < fold(y); });
  if (folded) return true;
  const auto foldedReverse = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                          [](char x, char y) { return fold(x) < fold(y); });
  if (foldedReverse) return false;
  // Equal without case: lower case sorts first, as in the usual tertiary rule.
  return a > b;
}

std::vector<RosterEntry> rosterPatients(std::span<const QueueRow> allRows) {
  std::vector<RosterEntry> entries;
  std::unordered_set<std::string_view> seen;
  for (const QueueRow& row : allRows) {
    if (!seen.insert(row.patientId()).second) continue;
    entries.push_back({row.patientId(), row.patientName(), row.mrn(), row.age, row.department(), row.pcpName()});
  }
  return entries;
}

std::vector<RosterEntry> rosterEntries(std::span<const QueueRow> allRows) {
  std::vector<RosterEntry> entries = rosterPatients(allRows);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RosterEntry& x, const RosterEntry& y) { return nameLess(x.name, y.name); });
  return entries;
}

}  // namespace tavrin
