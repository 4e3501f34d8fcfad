#pragma once
// The work queue and the roster of an imported panel, as the bridge answers
// them from the panel held for its day.
#include <cstddef>

#include <nlohmann/json.hpp>

#include "panels/loaded_panel.h"
#include "panels/panel_arguments.h"

namespace tavrin::desktop {

// The most rows or patients one answer hands out.
inline constexpr std::size_t panelPageLimit = 1000;

// panel_rows {q?, status?, site?, sort?, population?, limit?, offset?} →
// {asOf, total, offset, rows: [row…], statusCounts: [{status, count}],
//  siteCounts: [{siteCode, siteLabel, rows, actionable}]}:
// the rows a search text (name either way round, MRN, patient id), a status
// choice (all, actionable — the default — or a status), a site choice
// (all or a site code) and a measure's population {measure, group, period?}
// take (see chooseRows), in priority order or sorted by a column, from
// `offset` (0) at most `limit` (200) of them; `total` counts the rows taken,
// the other counts are the whole panel's. A row: {id, patientId, patientName, mrn, age, sex, siteCode,
// siteLabel, status, riskContext, priorityScore, dueBy, lastEvidenceOn,
// daysOverdue, pcp, department}, texts "" where the row has none, age null
// where the birth date cannot tell it.
PanelReply panelRows(const LoadedPanel& panel, const nlohmann::json& args);

// panel_roster {q?, limit?, offset?} → {asOf, total, offset, patients:
// [{patientId, name, mrn, age, sex, dept, pcp}…]}: the patients a search text
// finds, in name order, from `offset` (0) at most `limit` (300).
PanelReply panelRoster(const LoadedPanel& panel, const nlohmann::json& args);

}  // namespace tavrin::desktop
