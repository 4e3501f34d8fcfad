#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/page_origin.h"
#include "config/app_config.h"
#include "platform/host_queries.h"

namespace tavrin::desktop {

// The host's end of the script bridge, with no toolkit in it: a backend
// injects `pageScript()` into the top frame of the window "main", hands every
// message the page posts to `answer` with the top document's origin, and
// evaluates the script it returns in the page.
class BridgeEndpoint {
 public:
  // `sendLater` carries the settling script of a call answered after
  // `answer` returned (the save dialog's); a backend evaluates it in the page.
  using ScriptSink = std::function<void(std::string script)>;
  BridgeEndpoint(std::string key, const AppConfig& config, HostQueries& host, ScriptSink sendLater = nullptr);

  // The bridge and link-handler script, carrying this run's key.
  std::string pageScript() const;

  // A message is JSON text {"key", "id", "cmd", "args"}. The answer is the
  // script that settles call `id` with the handler's result or the refusal.
  // A message that is not such an object, carries another key, or comes from
  // a page of another origin gets no answer at all. A call whose handler
  // answers later gets no answer here; its script goes to `sendLater`.
  std::optional<std::string> answer(std::string_view message, PageOrigin origin) const;

 private:
  std::string key_;
  const AppConfig& config_;
  HostQueries& host_;
  ScriptSink sendLater_;
};

}  // namespace tavrin::desktop
