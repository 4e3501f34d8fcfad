#pragma once
// The outreach steps of an imported panel's rows, read from the panel's own
// log on the host's day, and what they do to the rows' gaps.
#include <chrono>
#include <string>

#include "panels/library_panel.h"
#include "tavrin/outreach/outreach_store.h"
#include "tavrin/worklist/outreach_steps.h"
#include "tavrin/worklist/step_handling.h"

namespace tavrin::desktop {

struct PanelSteps {
  OutreachSteps steps;     // each row's latest and current step, read on the host's day
  std::string unreadable;  // why the log could not be read; then no step is known
};

// The steps the log gave for the panel read on `today`, each with the local
// day it was recorded.
PanelSteps panelStepsOf(const outreach::OutreachStore::PanelSteps& read, std::chrono::year_month_day today);

// What the row's current step does to its gap (see stepHandling); none for a
// row that is no gap.
GapHandling panelRowHandling(const LoadedPanel& panel, const measures::GapRow& row, const OutreachSteps& steps);

}  // namespace tavrin::desktop
