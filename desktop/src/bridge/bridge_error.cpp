/*
 * Turns outreach faults into the host's error type, and errors into the JSON the page receives,
 * where the code travels as text.
 */
#include "bridge/bridge_error.h"

namespace tavrin::desktop {

std::string_view errorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::badArgument: return "bad_argument";
    case ErrorCode::notFound: return "not_found";
    case ErrorCode::refused: return "refused";
    case ErrorCode::unavailable: return "unavailable";
    case ErrorCode::busy: return "busy";
    case ErrorCode::io: return "io";
    case ErrorCode::internal: return "internal";
  }
  // Reached only by a value outside the enumerators, since every case above returns.
  return "io";
}

nlohmann::json bridgeErrorJson(const BridgeError& error) {
  // Each inner list is a pair starting with a string, so nlohmann builds an object, not an array.
  return {{"code", errorCodeName(error.code)}, {"field", error.field}, {"message", error.message}};
}

BridgeError outreachError(outreach::OutreachFault fault, std::string field, std::string message) {
  using outreach::OutreachFault;
  // Stays io if the fault matches no case below.
  ErrorCode code = ErrorCode::io;
  switch (fault) {
    case OutreachFault::argument: code = ErrorCode::badArgument; break;
    case OutreachFault::notFound: code = ErrorCode::notFound; break;
    case OutreachFault::refused: code = ErrorCode::refused; break;
    case OutreachFault::unavailable: code = ErrorCode::unavailable; break;
    case OutreachFault::io: code = ErrorCode::io; break;
  }
  return {code, std::move(field), std::move(message)};
}

}  // namespace tavrin::desktop
