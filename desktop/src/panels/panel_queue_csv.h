#pragma once
// An imported panel's work queue as a CSV file, as the seed's queue saves its
// rows.
#include <nlohmann/json.hpp>

#include "panels/library_panel.h"
#include "panels/panel_file.h"
#include "panels/panel_steps.h"

namespace tavrin::desktop {

// panel_export_csv {q?, status?, site?, sort?, population?}: every row the choice takes
// (see chooseRows), not a page of them, in the order panel_rows gives them,
// under the header of the seed queue's CSV (id, patientName, mrn, age, sex,
// siteCode, siteLabel, status, riskContext, priorityScore); fields as
// panel_rows has them, age empty where the birth date cannot tell it;
// RFC 4180 with formulas made inert, every record ending in CRLF. The
// suggested name, "tavrin-queue-imported-<status>-<site>-<YYYY-MM-DD>.csv",
// holds the choice and the worklist's day (the host's), never a name or the
// search text.
PanelFile panelQueueCsv(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps);

}  // namespace tavrin::desktop
