/*
 * Works out whether a row's current step still handles its gap today. rowHandling finds the step
 * by row id, and stepHandling judges its date by the bound of the step's kind.
 */
#include "tavrin/worklist/step_handling.h"

#include "tavrin/base/calendar_day.h"
#include "tavrin/registry/outreach_kinds.h"

namespace tavrin {

std::string_view handlingText(Handling h) {
  switch (h) {
    case Handling::none: return "";
    case Handling::scheduled: return "scheduled";
    case Handling::deferred: return "deferred";
    case Handling::completedElsewhere: return "completed_elsewhere";
    case Handling::appointmentPassed: return "appointment_passed";
  }
  return "";
}

GapHandling stepHandling(const OutreachStep* current, std::optional<std::chrono::sys_days> today) {
  if (!current || !today) return {};
  const auto day = parseDay(current->date);
  if (!day) return {};
  const OutreachKindRule* rule = findOutreachKind(current->kind);
  // A view into the step's own string, so the result's date is valid only while that step is kept
  // unchanged.
  const std::string_view date = current->date;
  // The kinds' date rules say what their steps are: an appointment, a
  // deferral until a later day, a completion elsewhere.
  switch (rule ? rule->bound : DateBound::none) {
    case DateBound::none: return {};
    // An appointment today still counts as scheduled; from the next day on it has passed.
    case DateBound::todayOrLater: return {*day >= *today ? Handling::scheduled : Handling::appointmentPassed, date};
    // A deferral ends on its date: one until today no longer handles the gap.
    case DateBound::afterToday: return *day > *today ? GapHandling{Handling::deferred, date} : GapHandling{};
    case DateBound::todayOrEarlier: return {Handling::completedElsewhere, date};
  }
  return {};
}

GapHandling rowHandling(std::string_view rowId, ScreeningStatus status, const OutreachSteps& steps) {
  if (!steps.today || !isActionable(status)) return {};
  const RowSteps* found = steps.find(rowId);
  return found && found->current ? stepHandling(&*found->current, steps.today) : GapHandling{};
}

}  // namespace tavrin
