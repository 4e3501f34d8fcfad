/*
 * Sorts actionable rows into the step choices and tallies them. An unhandled row falls under
 * needs_action and a handled one under the choice named by its handlingText, so the step counts
 * add up to the "actionable" count.
 */
#include "tavrin/worklist/step_choices.h"

#include <algorithm>

namespace tavrin {

bool isStepChoice(std::string_view choice) {
  return std::find(stepChoices.begin(), stepChoices.end(), choice) != stepChoices.end();
}

bool inStepChoice(std::string_view choice, Handling handling) {
  if (choice == "needs_action") return !isHandled(handling);
  return isHandled(handling) && choice == handlingText(handling);
}

ChoiceTally::ChoiceTally() {
  counts_[0].choice = "actionable";
  for (std::size_t i = 0; i < stepChoices.size(); ++i) counts_[i + 1].choice = stepChoices[i];
}

void ChoiceTally::add(ScreeningStatus status, Handling handling) {
  if (!isActionable(status)) return;
  ++counts_[0].count;
  for (std::size_t i = 0; i < stepChoices.size(); ++i)
    if (inStepChoice(stepChoices[i], handling)) ++counts_[i + 1].count;
}

}  // namespace tavrin
