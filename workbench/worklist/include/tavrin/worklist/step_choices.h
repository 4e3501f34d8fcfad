#pragma once
#include <array>
#include <string_view>

#include "tavrin/worklist/step_handling.h"

namespace tavrin {

// The status choices that split the actionable rows by their outreach steps:
// the rows that need action (appointments passed among them), and the rows a
// step handles, one choice per kind of handling.
inline constexpr std::array<std::string_view, 4> stepChoices{"needs_action", "scheduled", "deferred",
                                                             "completed_elsewhere"};

bool isStepChoice(std::string_view choice);

// Whether an actionable row with this handling belongs to a step choice.
bool inStepChoice(std::string_view choice, Handling handling);

struct ChoiceCount {
  std::string_view choice;
  int count = 0;
};

using ChoiceCounts = std::array<ChoiceCount, 1 + stepChoices.size()>;

// How many rows "actionable" and each step choice hold, in that order, as a
// panel's rows are added one by one.
class ChoiceTally {
 public:
  ChoiceTally();
  // A row of the panel with its handling (see rowHandling).
  void add(ScreeningStatus status, Handling handling);
  const ChoiceCounts& counts() const { return counts_; }

 private:
  ChoiceCounts counts_;
};

}  // namespace tavrin
