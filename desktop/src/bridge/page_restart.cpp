/*
 * Limits page reloads with a sliding time window and builds the notice script, where JSON quoting
 * keeps quotes and line breaks inside the string literal.
 */
#include "bridge/page_restart.h"

#include <nlohmann/json.hpp>

namespace tavrin::desktop {

bool PageRestarts::allow(std::chrono::steady_clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= pageRestartWindow) recent_.pop_front();
  // A refusal is not counted: after loads at 0, 10 and 20 s, 59 s is refused and 60 s allowed.
  if (static_cast<int>(recent_.size()) >= maxPageRestarts) return false;
  recent_.push_back(now);
  return true;
}

std::string pageNoticeScript(std::string_view notice) {
  return "window.__tavrinPageNotice = " + nlohmann::json(std::string(notice)).dump() + ";";
}

}  // namespace tavrin::desktop
