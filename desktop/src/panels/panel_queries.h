#pragma once
// The work queue, the roster and one patient of an imported panel, as the
// bridge answers them from the panel held for its day.
#include <cstddef>

#include <nlohmann/json.hpp>

#include "panels/library_panel.h"
#include "panels/panel_arguments.h"
#include "panels/panel_steps.h"
#include "tavrin/registry/limits.h"

namespace tavrin::desktop {

// The most rows or patients one answer hands out.
inline constexpr std::size_t panelPageLimit = limits::panelPageRows;

// panel_rows {q?, status?, site?, sort?, population?, limit?, offset?} →
// {asOf, total, offset, rows: [row…], statusCounts: [{status, count}],
//  siteCounts: [{siteCode, siteLabel, rows, actionable}],
//  choiceCounts: [{choice, count}]}:
// the rows a search text (name either way round, MRN, patient id), a status
// choice (all, actionable — the default —, a status or a choice by outreach
// step), a site choice (all or a site code) and a measure's population
// {measure, group, period?} take (see chooseRows), in priority order or
// sorted by a column, from `offset` (0) at most `limit` (200) of them;
// `total` counts the rows taken, the other counts are the whole panel's:
// choiceCounts holds "actionable" and then each choice by step
// (needs_action, scheduled, deferred, completed_elsewhere), those only when
// the panel's outreach log could be read. A row: {id, patientId, patientName,
// mrn, age, sex, siteCode, siteLabel, status, riskContext, priorityScore,
// dueBy, lastEvidenceOn, daysOverdue, pcp, department, handling,
// handlingDate}, texts "" where the row has none, age null where the birth
// date cannot tell it; handling is what the row's current step does to its
// gap on the host's day (scheduled, deferred, completed_elsewhere,
// appointment_passed; "" for none) and handlingDate that step's date.
PanelReply panelRows(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps);

// panel_roster {q?, limit?, offset?} → {asOf, total, offset, patients:
// [{patientId, name, mrn, age, sex, dept, pcp}…]}: the patients a search text
// finds, in name order, from `offset` (0) at most `limit` (300).
PanelReply panelRoster(const LoadedPanel& panel, const nlohmann::json& args);

// panel_patient {patientId} → {asOf, patientId, name, mrn, age, sex, dept,
// pcp, rows: [row…]}: the patient as panel_roster lists them with every one
// of their rows, in priority order, each as panel_rows gives it.
PanelReply panelPatient(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps);

}  // namespace tavrin::desktop
