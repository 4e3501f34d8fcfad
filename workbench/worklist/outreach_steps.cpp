/*
 * Keeps two steps per row id, the newest of any kind and the newest that is not a note. Event ids
 * decide, so steps may be added in any order.
 */
#include "tavrin/worklist/outreach_steps.h"

namespace tavrin {

void OutreachSteps::add(std::string_view rowId, const OutreachStep& step) {
  auto it = byRow_.find(rowId);
  if (it == byRow_.end()) it = byRow_.emplace(std::string(rowId), RowSteps{}).first;
  RowSteps& steps = it->second;
  // The same event may come twice, as the latest step and as the current one.
  if (!steps.latest || step.eventId >= steps.latest->eventId) steps.latest = step;
  if (step.kind != "note" && (!steps.current || step.eventId >= steps.current->eventId)) steps.current = step;
}

const RowSteps* OutreachSteps::find(std::string_view rowId) const {
  if (byRow_.empty()) return nullptr;
  const auto it = byRow_.find(rowId);
  return it == byRow_.end() ? nullptr : &it->second;
}

// The function holds a pointer to this object: it must not outlive it, and it sees steps added
// later.
LatestOutreachLookup OutreachSteps::latestLookup() const {
  return [this](std::string_view rowId) -> std::optional<OutreachStep> {
    const RowSteps* steps = find(rowId);
    return steps ? steps->latest : std::nullopt;
  };
}

}  // namespace tavrin
