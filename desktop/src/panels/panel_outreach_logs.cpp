#include "panels/panel_outreach_logs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outreach/login_name.h"
#include "panels/message_paths.h"

namespace tavrin::desktop {
namespace {

// A new log is an empty file of mode 0600 (SQLite gives its companions the
// same); an existing one is left as it is for the log to judge.
void makeOwnerOnly(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) ::close(fd);
}

}  // namespace

OutreachService& PanelOutreachLogs::of(const std::string& id, const OutreachService::DayClock& today,
                                       const OutreachService::PanelRows& rows) {
  auto at = logs_.find(id);
  if (at == logs_.end()) {
    const std::filesystem::path file = library_.outreachLogPath(id);
    makeOwnerOnly(file);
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
