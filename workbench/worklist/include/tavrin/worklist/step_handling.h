#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrin/registry/screening_status.h"
#include "tavrin/worklist/outreach_steps.h"

namespace tavrin {

// What a row's current outreach step does to its gap on a given day.
enum class Handling : std::uint8_t {
  none,                // nothing recorded handles the gap
  scheduled,           // an appointment today or later
  deferred,            // put off until a day after today
  completedElsewhere,  // done outside the practice, on the step's date
  appointmentPassed,   // the appointment's day is over: the gap needs action again
};

// A handled gap waits on its step; every other actionable gap needs action.
constexpr bool isHandled(Handling h) {
  return h == Handling::scheduled || h == Handling::deferred || h == Handling::completedElsewhere;
}

// "scheduled", "deferred", "completed_elsewhere", "appointment_passed"; empty for none.
std::string_view handlingText(Handling h);

struct GapHandling {
  Handling handling = Handling::none;
  std::string_view date;  // the step's date (appointment, end of deferral, completion); empty for none
};

// The handling of a gap by its current step (the latest standing one that is
// not a note) on `today`. No step, no day, or a step without a readable date
// handles nothing.
GapHandling stepHandling(const OutreachStep* current, std::optional<std::chrono::sys_days> today);

// The handling of a row, by its id and status, by the steps set for its
// panel; none for a row that is not actionable, which has no gap to handle.
GapHandling rowHandling(std::string_view rowId, ScreeningStatus status, const OutreachSteps& steps);

}  // namespace tavrin
