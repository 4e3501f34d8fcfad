#pragma once
// The rows of an imported panel's worklist a work-queue choice takes, in the
// order the queue shows them: what panel_rows pages through and
// panel_export_csv writes whole.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/bridge_error.h"
#include "panels/library_panel.h"
#include "panels/panel_steps.h"
#include "tavrin/measures/gap_row.h"

namespace tavrin::desktop {

struct ChosenRows {
  BridgeError error;                          // empty when the arguments were good
  std::string status, site;                   // the choice, defaults filled in
  std::vector<const measures::GapRow*> rows;  // in the order shown
};

// {q?, status?, site?, sort?, population?}: a search text (name either way
// round, MRN, patient id), a status choice (all, actionable — the default —,
// a status, or a choice by outreach step as the seed's queue has them:
// needs_action, scheduled, deferred, completed_elsewhere, each read from the
// panel's steps and refused when its log cannot be read), a site choice
// (all — the default — or a site code), a sort
// ("" for priority order, or a column) and a population {measure: breast,
// colorectal, cervical or lung, group: initialPopulation, denominator,
// denominatorExclusion or numerator, period?: as panel_measures takes it}:
// that measure's rows of the patients in that group for the period, as
// panel_measures counts them (the other choices still apply).
ChosenRows chooseRows(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps);

}  // namespace tavrin::desktop
