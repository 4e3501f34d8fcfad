/*
 * Decides which outreach choice a row's handling falls under and counts the actionable rows for
 * each choice. The first count is the total, and the step choices follow in the order of
 * stepChoices.
 */
#include "tavrin/queue/step_choices.h"

#include <algorithm>

namespace tavrin {

bool isStepChoice(std::string_view choice) {
  return std::find(stepChoices.begin(), stepChoices.end(), choice) != stepChoices.end();
}

bool inStepChoice(std::string_view choice, Handling handling) {
  if (choice == "needs_action") return !isHandled(handling);
  // Testing isHandled as well keeps an unhandled row out of the named choices, even if its
  // handling text equals one.
  return isHandled(handling) && choice == handlingText(handling);
}

std::array<ChoiceCount, 1 + stepChoices.size()> choiceCounts(const Panel& panel, const OutreachSteps& steps) {
  std::array<ChoiceCount, 1 + stepChoices.size()> counts;
  counts[0] = {"actionable", static_cast<int>(panel.actionableRows.size())};
  for (std::size_t i = 0; i < stepChoices.size(); ++i) counts[i + 1].choice = stepChoices[i];
  for (const QueueRow* row : panel.actionableRows) {
    const Handling handling = rowHandling(*row, steps).handling;
    for (std::size_t i = 0; i < stepChoices.size(); ++i)
      if (inStepChoice(stepChoices[i], handling)) ++counts[i + 1].count;
  }
  return counts;
}

}  // namespace tavrin
