#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "outreach/outreach_service.h"
#include "panels/panel_library.h"

namespace tavrin::desktop {

// Each imported panel's own outreach log, `<id>.outreach.sqlite` in the
// library (the same schema as the synthetic panels' log, every entry keyed by
// the panel), behind one OutreachService per panel opened on first use.
class PanelOutreachLogs {
 public:
  explicit PanelOutreachLogs(const PanelLibrary& library) : library_(library) {}

  // The service of the panel's log, made on first use with the clock and the
  // panel's rows given; the file is made (owner-only) by the first step
  // recorded.
  OutreachService& of(const std::string& id, const OutreachService::DayClock& today,
                      const OutreachService::PanelRows& rows);
  // Closes the panel's log, before it is deleted.
  void close(std::string_view id);

 private:
  const PanelLibrary& library_;
  std::map<std::string, std::unique_ptr<OutreachService>, std::less<>> logs_;
};

}  // namespace tavrin::desktop
