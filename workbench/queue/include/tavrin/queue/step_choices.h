#pragma once
#include <array>
#include <string_view>

#include "tavrin/queue/outreach_steps.h"
#include "tavrin/queue/panel.h"
#include "tavrin/queue/step_handling.h"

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

// How many of the panel's rows "actionable" and each step choice hold, in that order.
std::array<ChoiceCount, 1 + stepChoices.size()> choiceCounts(const Panel& panel, const OutreachSteps& steps);

}  // namespace tavrin
