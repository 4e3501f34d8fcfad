/*
 * Keeps one OutreachService per panel id, made on first request and shared by later ones until
 * closed.
 */
#include "panels/panel_outreach_logs.h"

#include "outreach/login_name.h"

namespace tavrin::desktop {

OutreachService& PanelOutreachLogs::of(const std::string& id, const OutreachService::DayClock& today,
                                       const OutreachService::PanelRows& rows) {
  // The clock and rows matter only when the service is made; later calls get the existing one,
  // whatever they pass.
  auto at = logs_.find(id);
  if (at == logs_.end()) {
    const std::filesystem::path file = library_.outreachLogPath(id);
    at =
        logs_
            .emplace(id, std::make_unique<OutreachService>(file, loginName(), today, rows, outreach::importedPanel(id)))
            .first;
  }
  return *at->second;
}

// Destroys the service, so references handed out by of() end here; an id without one is ignored.
void PanelOutreachLogs::close(std::string_view id) {
  if (const auto at = logs_.find(id); at != logs_.end()) logs_.erase(at);
}

}  // namespace tavrin::desktop
