#include "panels/panel_steps.h"

#include "tavrin/outreach/outreach_dates.h"

namespace tavrin::desktop {

PanelSteps panelStepsOf(const nlohmann::json& forPanel, std::chrono::year_month_day today) {
  PanelSteps read;
  read.steps.today = std::chrono::sys_days{today};
  if (!forPanel.value("available", false)) {
    read.unreadable = forPanel.value("reason", "the log cannot be read");
    return read;
  }
  for (const char* list : {"latest", "current"})
    for (const nlohmann::json& event : forPanel.at(list)) {
      const nlohmann::json& date = event.at("date");
      const auto recorded = outreach::localDayOf(event.at("recordedAt").get_ref<const std::string&>());
      read.steps.add(event.at("rowId").get_ref<const std::string&>(),
                     {event.at("kind").get<std::string>(), date.is_string() ? date.get<std::string>() : "",
                      event.at("id").get<std::int64_t>(), recorded ? outreach::writeDate(*recorded) : ""});
    }
  return read;
}

GapHandling panelRowHandling(const LoadedPanel& panel, const measures::GapRow& row, const OutreachSteps& steps) {
  return rowHandling(panel.rowId(row), row.status, steps);
}

}  // namespace tavrin::desktop
