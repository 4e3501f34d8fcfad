#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/bridge_error.h"
#include "config/app_config.h"
#include "platform/host_queries.h"
#include "tavrin/registry/limits.h"

namespace tavrin::desktop {

struct BridgeReply {
  bool ok = false;
  nlohmann::json value;  // the result, or the error as {code, field, message}
  bool later = false;    // the call is settled later, through its LateReply
};

// A refused call's reply.
inline BridgeReply refusedReply(const BridgeError& error) { return {false, bridgeErrorJson(error)}; }
inline BridgeReply refusedReply(ErrorCode code, std::string field, std::string message) {
  return refusedReply(BridgeError{code, std::move(field), std::move(message)});
}

// Where a command's handler runs. The window's thread answers what the window
// system knows, the pure texts and the dialogs' opening; the worker (one
// background thread, first in first out) whatever touches the disk, SQLite, a
// whole panel or a measure, so that none of it holds the window.
enum class CommandThread { window, worker };

// What a handler reads of the host, read on the window's thread as the call
// comes in.
struct HostValues {
  std::chrono::year_month_day today;
  OutreachService* outreach = nullptr;
  PanelService* panels = nullptr;
};

// A call as its handler sees it.
struct Call {
  const nlohmann::json& args;
  const AppConfig& config;
  const HostValues& host;
  HostQueries* window = nullptr;  // a window command's only; null on the worker

  // A text argument, or nothing when it is missing or not a text.
  std::optional<std::string> text(const char* key) const;
};

// A handler's answer that waits on the user: the dialog is shown on the
// window's thread, then `then` runs on the worker (where there is one) with
// the user's choice, and its reply settles the call.
struct SaveStep {
  std::string suggestedName;
  std::function<BridgeReply(std::optional<std::string> path)> then;  // nothing: cancelled
};
struct OpenStep {
  OpenChoice mode;
  std::function<BridgeReply(std::vector<std::string> paths)> then;  // none: cancelled
};
using CommandAnswer = std::variant<BridgeReply, SaveStep, OpenStep>;

using CommandHandler = std::function<CommandAnswer(const Call&)>;

struct CommandRecord {
  CommandThread thread;
  CommandHandler handler;
};

// The record of a command the host has a handler for, or null.
const CommandRecord* findCommand(std::string_view name);

// "plugin:path|join" joins at most this many parts of at most this many bytes
// in all; more is refused ("paths holds more than 1024 parts", "paths are
// longer than 65536 bytes in all").
inline constexpr std::size_t joinPartLimit = limits::pathJoinParts;
inline constexpr std::size_t joinLengthLimit = limits::pathJoinBytes;

}  // namespace tavrin::desktop
