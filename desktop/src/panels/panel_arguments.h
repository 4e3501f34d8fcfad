#pragma once
// Reading a panel command's arguments: each names what is wrong with it.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/bridge_error.h"

namespace tavrin::desktop {

// The result of a panel command, or its error as {code, field, message}.
struct PanelReply {
  bool ok = false;
  nlohmann::json value;
};

// A refused panel command's reply.
PanelReply panelRefusal(const BridgeError& error);
PanelReply panelRefusal(ErrorCode code, std::string field, std::string message);

// A text argument, or nothing when it is missing or not a text.
std::optional<std::string> textArgument(const nlohmann::json& args, const char* name);

// A text argument that may be left out (or null) for `fallback`; false with
// `error` set when it is something else.
bool optionalText(const nlohmann::json& args, const char* name, std::string fallback, std::string& into,
                  BridgeError& error);

// A whole number from `least` to `most` that may be left out (or null) for
// `fallback`; false with `error` set otherwise.
bool optionalCount(const nlohmann::json& args, const char* name, std::int64_t least, std::int64_t most,
                   std::int64_t fallback, std::int64_t& into, BridgeError& error);

}  // namespace tavrin::desktop
