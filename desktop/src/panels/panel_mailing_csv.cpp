/*
 * Turns the same row choice that the work queue makes into a mailing file: the chosen rows are cut
 * to the actionable ones, copied into worklist rows and written with each patient's latest
 * outreach step. A failed choice or an unreadable outreach log ends the work early, with only the
 * error set.
 */
#include "panels/panel_mailing_csv.h"

#include <chrono>
#include <optional>

#include "panels/panel_row_choice.h"
#include "tavrin/imported/worklist_rows.h"
#include "tavrin/record/fhir_date.h"
#include "tavrin/worklist/mailing_csv.h"

namespace tavrin::desktop {

PanelMailing panelMailingCsv(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps) {
  PanelMailing made;
  const ChosenRows chosen = chooseRows(panel, args, steps);
  made.file.error = chosen.error;
  if (made.file.error.empty() && !steps.unreadable.empty())
    made.file.error = {ErrorCode::unavailable, "", "the outreach log is unavailable: " + steps.unreadable};
  if (!made.file.error.empty()) return made;

  std::vector<WorklistRow> rows;
  for (const measures::GapRow* row : chosen.rows) {
    if (!isActionable(row->status)) continue;
    rows.push_back(imported::worklistRow(panel.record(), *row, panel.asOf));
    // Filled in step with rows, so both lists name the same gaps in the same order.
    made.rowIds.push_back(panel.rowId(*row));
  }
  const std::chrono::year_month_day asOf{std::chrono::sys_days{std::chrono::days{panel.asOf}}};
  made.patients = writeMailingCsv(rows, asOf, steps.steps.latestLookup(), made.file.bytes);
  made.file.suggestedName =
      "tavrin-mailing-imported-" + chosen.status + "-" + chosen.site + "-" + record::dayText(panel.asOf) + ".csv";
  return made;
}

}  // namespace tavrin::desktop
