#pragma once
// The work queue's status choices, the same for every panel: "all",
// "actionable" (the default), one of the six statuses, or a choice by
// outreach step, which splits the actionable rows by what their steps do.
#include <string_view>

#include "tavrin/registry/screening_status.h"
#include "tavrin/worklist/step_handling.h"

namespace tavrin {

bool isStatusChoice(std::string_view choice);

// What an unknown choice is refused with.
inline constexpr std::string_view statusChoiceRefusal =
    "status must be all, actionable, needs_action, scheduled, deferred, completed_elsewhere or one of satisfied, "
    "due, overdue, unknown, ordered, na";

// Whether the choice takes a row of this status, whatever its steps do: the
// choices by step take the actionable rows before their steps are read.
bool statusChoiceTakesStatus(std::string_view choice, ScreeningStatus status);

// Whether the choice takes a row of this status whose steps handle it so.
bool statusChoiceTakes(std::string_view choice, ScreeningStatus status, Handling handling);

}  // namespace tavrin
