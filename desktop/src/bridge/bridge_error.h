#pragma once
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "tavrin/outreach/outreach_event.h"

namespace tavrin::desktop {

// What went wrong with a bridge call, named on the bridge as written here.
enum class ErrorCode {
  badArgument,  // "bad_argument": an argument is missing, of the wrong type or refused by a check
  notFound,     // "not_found": no such command, panel, row, entry or import
  refused,      // "refused": not allowed, or not possible in the state things are in
  unavailable,  // "unavailable": the log or library is not kept, or cannot be opened
  busy,         // "busy": a dialog or an import is already under way
  io,           // "io": reading or writing a file or the database failed
  internal,     // "internal": a handler failed unforeseen (an exception)
};

std::string_view errorCodeName(ErrorCode code);

// The one error of the host: what went wrong, the argument it concerns
// ("date", "note", "reason", "rowId", "panelId", …; empty for none) and the
// text shown to the user. The page gets it as {code, field, message}.
struct BridgeError {
  ErrorCode code = ErrorCode::badArgument;
  std::string field;
  std::string message;

  // No error: where a step's error is kept beside its result.
  bool empty() const { return message.empty(); }
  bool operator==(const BridgeError&) const = default;
};

nlohmann::json bridgeErrorJson(const BridgeError& error);

// An outreach problem as the host's error.
BridgeError outreachError(outreach::OutreachFault fault, std::string field, std::string message);

}  // namespace tavrin::desktop
