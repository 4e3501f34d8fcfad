/*
 * Writes the rows a work-queue choice takes as CSV bytes with a suggested file name, leaving the
 * picking and ordering to chooseRows and passing its refusal on with no file.
 */
#include "panels/panel_queue_csv.h"

#include <string>

#include "panels/panel_row_choice.h"
#include "tavrin/imported/queue_csv.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::desktop {

PanelFile panelQueueCsv(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps) {
  PanelFile made;
  const ChosenRows chosen = chooseRows(panel, args, steps);
  if (!chosen.error.empty()) {
    made.error = chosen.error;
    return made;
  }
  made.bytes = imported::queueCsv(panel.record(), chosen.rows, panel.asOf);
  // Status and site come from the checked choice, so arguments left out give "actionable-all".
  made.suggestedName =
      "tavrin-queue-imported-" + chosen.status + "-" + chosen.site + "-" + record::dayText(panel.asOf) + ".csv";
  return made;
}

}  // namespace tavrin::desktop
