#pragma once
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/command_table.h"
#include "bridge/page_origin.h"
#include "config/app_config.h"
#include "platform/host_queries.h"

namespace tavrin::desktop {

// How a call answered after its handler returned is settled: once, on the
// window's thread.
using LateReply = std::function<void(BridgeReply)>;

// Where the parts of a call run. Both are given or neither: without them
// every handler and every dialog's continuation runs on the caller's thread,
// and a worker command answers at once.
struct CommandThreads {
  using Job = std::function<void()>;
  std::function<void(Job)> toWorker;  // one thread, first in first out
  std::function<void(Job)> toWindow;  // the window's thread, later, in the order posted

  bool given() const { return toWorker && toWindow; }
};

// Checks a call against the permission set and runs its handler where the
// command table says, on the window's thread when there are no threads. A
// window command answers at once unless it waits on a dialog. A worker
// command gets the host's values now, runs on the worker and is settled
// through `lateReply` on the window's thread; a dialog it asks for is shown on
// the window's thread, the work after it done on the worker. A reply marked
// `later` means the call is settled through `lateReply`, exactly once.
BridgeReply handleBridgeCall(std::string_view command, const nlohmann::json& args, std::string_view windowLabel,
                             PageOrigin origin, const AppConfig& config, HostQueries& host,
                             LateReply lateReply = nullptr, const CommandThreads& threads = {});

}  // namespace tavrin::desktop
