#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tavrin/queue/queue_filter.h"
#include "tavrin/worklist/outreach_steps.h"

namespace tavrin {

enum class SortKey : std::uint8_t {
  queue,  // the queue's own order
  patient,
  site,
  status,
  risk,
  priority,
  dueBy,
  lastEvidenceOn,
  daysOverdue,
  latestStep,
  pcp,
  department,
};

// The keys as a sort text names them: the patient's name, the site's label,
// the status, the risk context, the priority score, the due date, the date of
// the last evidence, the days overdue as of the synthetic panel's date, the
// latest outreach step's kind and then its date, the clinician, the department.
inline constexpr std::array<std::string_view, 11> sortKeyNames{"patient",    "site",  "status",         "risk",
                                                               "priority",   "dueBy", "lastEvidenceOn", "daysOverdue",
                                                               "latestStep", "pcp",   "department"};

struct RowSort {
  SortKey key = SortKey::queue;
  bool descending = false;
};

// A row's place under a sort: rows without a value (empty) go last in either
// direction; the others by the first value, then the second.
struct SortPlace {
  bool empty = true;
  std::int64_t first = 0, second = 0;
};

// The places of rows by their texts: each text's rank as sortTextLess orders
// them; an empty text has none.
std::vector<SortPlace> textPlaces(const std::vector<std::string_view>& texts);

// The places of rows by their latest steps: the kind's rank among the kinds
// given, then the step's date, a kind that takes no date before the same kind
// with one. A row without a step (null) has none.
std::vector<SortPlace> latestStepPlaces(std::span<const OutreachStep* const> latest);

// The indexes of `places` in their order under the sort, ascending or
// descending; stable: rows in equal places keep their given order.
std::vector<std::uint32_t> sortedOrder(std::vector<SortPlace> places, bool descending);

// "" for the queue's order, a key's name for ascending, "-" and a key's name
// for descending; nothing for any other text.
std::optional<RowSort> readRowSort(std::string_view text);

// Sorts rows given in queue order. Stable: rows with equal values keep the
// queue's order. Rows without a value (no due date, no step) come last in
// either direction. Texts compare as sortTextLess does; statuses go overdue,
// due, unknown, ordered, satisfied, na.
void sortRows(RowList& rows, RowSort sort, const OutreachSteps& steps);

}  // namespace tavrin
