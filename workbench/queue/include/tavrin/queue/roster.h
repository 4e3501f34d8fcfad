#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "tavrin/rows/queue_row.h"

namespace tavrin {

// One patient line of the roster, taken from the patient's first row.
struct RosterEntry {
  std::string_view patientId;
  std::string_view name;
  std::string_view mrn;
  int age;
  std::string_view dept;
  std::string_view pcp;
};

// Name order as an English collation gives it for these names: letters
// compared without case first, spaces and punctuation before letters.
bool nameLess(std::string_view a, std::string_view b);

// One entry per patient, in order of first appearance in the rows.
std::vector<RosterEntry> rosterPatients(std::span<const QueueRow> allRows);

// The same entries stably sorted by name.
std::vector<RosterEntry> rosterEntries(std::span<const QueueRow> allRows);

}  // namespace tavrin
