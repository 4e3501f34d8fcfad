#include "panels/panel_outreach_logs.h"

#include "outreach/login_name.h"
#include "panels/message_paths.h"

namespace tavrin::desktop {

OutreachService& PanelOutreachLogs::of(const std::string& id, const OutreachService::DayClock& today,
                                       const OutreachService::PanelRows& rows) {
  auto at = logs_.find(id);
  if (at == logs_.end()) {
    const std::filesystem::path file = library_.outreachLogPath(id);
    at = logs_.emplace(id, std::make_unique<OutreachService>(file, loginName(), today, rows)).first;
  }
  return *at->second;
}

void PanelOutreachLogs::close(std::string_view id) {
  if (const auto at = logs_.find(id); at != logs_.end()) logs_.erase(at);
}

std::string panelOutreachMessage(std::string message) {
  return replacePath(std::move(message), "the panel of seed 0", "the panel");
}

}  // namespace tavrin::desktop
