/*
 * Turns the outreach events read from a panel's log into the steps its rows' gaps are judged by. A
 * failed read hands on its error and no steps.
 */
#include "panels/panel_steps.h"

#include "tavrin/outreach/outreach_dates.h"

namespace tavrin::desktop {

PanelSteps panelStepsOf(const outreach::OutreachStore::PanelSteps& read, std::chrono::year_month_day today) {
  PanelSteps steps;
  steps.steps.today = std::chrono::sys_days{today};
  if (!read.error.empty()) {
    steps.unreadable = read.error;
    return steps;
  }
  // Latest events go in before current ones; a missing date or unreadable recording time becomes
  // empty text.
  for (const auto* list : {&read.latest, &read.current})
    for (const outreach::OutreachEvent& event : *list) {
      const auto recorded = outreach::localDayOf(event.recordedAt);
      steps.steps.add(event.rowId,
                      {event.kind, event.date.value_or(""), event.id, recorded ? outreach::writeDate(*recorded) : ""});
    }
  return steps;
}

GapHandling panelRowHandling(const LoadedPanel& panel, const measures::GapRow& row, const OutreachSteps& steps) {
  return rowHandling(panel.rowId(row), row.status, steps);
}

}  // namespace tavrin::desktop
