#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/page_origin.h"
#include "config/app_config.h"
#include "platform/host_queries.h"
#include "tavrin/base/limits.h"

namespace tavrin::desktop {

// "plugin:path|join" joins at most this many parts of at most this many bytes
// in all; more is refused ("paths holds more than 1024 parts", "paths are
// longer than 65536 bytes in all").
inline constexpr std::size_t joinPartLimit = limits::pathJoinParts;
inline constexpr std::size_t joinLengthLimit = limits::pathJoinBytes;

struct BridgeReply {
  bool ok = false;
  nlohmann::json value;  // the result, or the error text
  bool later = false;    // the handler settles the call later through its LateReply
};

// How a handler that waits on the user (the save dialog) settles its call:
// once, on the thread that runs the host's event loop.
using LateReply = std::function<void(BridgeReply)>;

// Checks a call against the permission set and runs its handler. A handler
// either answers at once or returns a reply marked `later` and settles the
// call through `lateReply`.
BridgeReply handleBridgeCall(std::string_view command, const nlohmann::json& args, std::string_view windowLabel,
                             PageOrigin origin, const AppConfig& config, HostQueries& host,
                             LateReply lateReply = nullptr);

}  // namespace tavrin::desktop
