#pragma once
#include <nlohmann/json.hpp>

#include "panels/library_panel.h"
#include "panels/panel_arguments.h"

namespace tavrin::desktop {

// panel_row {rowId} → one row of the worklist in full:
// {id, patientId, measure, siteCode, siteLabel, asOf, status, reason,
//  evidence, dueBy, lastEvidenceOn, daysOverdue, priorityScore,
//  patient: {patientId, name, mrn, birthDate, age, sex, pcp, dept, source},
//  verdict: {title, period: {start, end}, initialPopulation, denominator,
//            denominatorExclusion, numerator, reason, unknownBecause},
//  facts: [{roles, resourceType, id, status, date, codings: [{system,
//           systemName, code, display}], source: {file, line, entry}, text}],
//  calculators: [{name, ran, result, inputs, missing, notRunBecause}],
//  details: [{group, item, field, value}]}
// The verdict is the measure's for the calendar year of the worklist's day;
// `facts` are those the verdict and the row name (the numerator's, the
// exclusion's, the last test), each once with every role it has; `details`
// are the records `tavrin-panel row --db` prints. Null where there is no value.
PanelReply panelRow(const LoadedPanel& panel, const nlohmann::json& args);

}  // namespace tavrin::desktop
