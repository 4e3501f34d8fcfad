#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/page_origin.h"
#include "config/app_config.h"
#include "platform/host_queries.h"

namespace tavrin::desktop {

struct BridgeReply {
  bool ok = false;
  nlohmann::json value;  // the result, or the error text
};

// Checks a call against the permission set and runs its handler.
BridgeReply handleBridgeCall(std::string_view command, const nlohmann::json& args, std::string_view windowLabel,
                             PageOrigin origin, const AppConfig& config, HostQueries& host);

}  // namespace tavrin::desktop
