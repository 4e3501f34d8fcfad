#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_router.h"
#include "bridge/page_origin.h"
#include "config/app_config.h"
#include "platform/host_queries.h"
#include "tavrin/registry/limits.h"

namespace tavrin::desktop {

// The largest bridge message read: room for the 64 MiB export and its
// escapes. A larger one is refused unread.
inline constexpr std::size_t bridgeCallSizeLimit = limits::bridgeMessageBytes;
// How deeply a message may nest, the message object itself counted as one.
inline constexpr std::size_t bridgeCallDepthLimit = limits::bridgeMessageDepth;
// The refusals of a call the endpoint cannot hand to a handler.
std::string bridgeCallTooLarge();  // "the call is larger than 83886080 bytes"
std::string bridgeCallTooDeep();   // "the call nests deeper than 64 levels"
inline constexpr std::string_view bridgeCallNotJson = "the call is not well-formed JSON";
inline constexpr std::string_view bridgeCommandNotText = "the command name must be a text";

// The host's end of the script bridge, with no toolkit in it: a backend
// injects `pageScript()` into the top frame of the window "main", hands every
// message the page posts to `answer` with the top document's origin, and
// evaluates the script it returns in the page.
class BridgeEndpoint {
 public:
  // `sendLater` carries the settling script of a call answered after
  // `answer` returned (a dialog's, a worker command's); a backend evaluates it
  // in the page. `threads` are where the calls' parts run (see
  // handleBridgeCall); a backend gives both with `sendLater`.
  using ScriptSink = std::function<void(std::string script)>;
  BridgeEndpoint(std::string key, const AppConfig& config, HostQueries& host, ScriptSink sendLater = nullptr,
                 CommandThreads threads = {});

  // The bridge and link-handler script, carrying this run's key.
  std::string pageScript() const;

  // A message is JSON text {"key", "id", "cmd", "args"}. The answer is the
  // script that settles call `id` with the handler's result or the refusal:
  // every message with this run's key and an id is answered, also one that
  // is too large, nests too deeply, is not JSON past its id, or names no
  // command text. A message without them, or from a page of another origin,
  // gets no answer at all. A call whose handler answers later gets no answer
  // here; its script goes to `sendLater`.
  std::optional<std::string> answer(std::string_view message, PageOrigin origin) const;

  // A new document has replaced the page (a load committed): the calls of
  // the one before are settled nowhere, so that none settles a call of the
  // new page that has the same id. On the window's thread.
  void pageChanged() { ++page_; }

 private:
  std::string key_;
  const AppConfig& config_;
  HostQueries& host_;
  ScriptSink sendLater_;
  CommandThreads threads_;
  std::uint64_t page_ = 0;  // which document the page holds, counted from the first
};

}  // namespace tavrin::desktop
