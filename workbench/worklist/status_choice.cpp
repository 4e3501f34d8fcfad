/*
 * Decides which rows a queue choice takes, testing the status first and the handling only for
 * choices by step.
 */
#include "tavrin/worklist/status_choice.h"

#include "tavrin/worklist/step_choices.h"

namespace tavrin {

bool isStatusChoice(std::string_view choice) {
  return choice == "all" || choice == "actionable" || statusFromText(choice) || isStepChoice(choice);
}

bool statusChoiceTakesStatus(std::string_view choice, ScreeningStatus status) {
  if (choice == "all") return true;
  if (choice == "actionable" || isStepChoice(choice)) return isActionable(status);
  return choice == statusText(status);
}

bool statusChoiceTakes(std::string_view choice, ScreeningStatus status, Handling handling) {
  if (!statusChoiceTakesStatus(choice, status)) return false;
  // Other choices ignore the handling, so "overdue" still takes an overdue row that is deferred.
  return !isStepChoice(choice) || inStepChoice(choice, handling);
}

}  // namespace tavrin
