/*
 * Reads single values out of a command's JSON arguments and builds the reply for a refusal. The
 * optional readers write `into` only on success and `error` only on failure, so a caller can hand
 * that error straight to panelRefusal.
 */
#include "panels/panel_arguments.h"

#include <cmath>

namespace tavrin::desktop {

PanelReply panelRefusal(const BridgeError& error) { return {false, bridgeErrorJson(error)}; }
PanelReply panelRefusal(ErrorCode code, std::string field, std::string message) {
  return panelRefusal(BridgeError{code, std::move(field), std::move(message)});
}

std::optional<std::string> textArgument(const nlohmann::json& args, const char* name) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool optionalText(const nlohmann::json& args, const char* name, std::string fallback, std::string& into,
                  BridgeError& error) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) {
    into = std::move(fallback);
    return true;
  }
  if (!it->is_string()) {
    error = {ErrorCode::badArgument, name, std::string(name) + " must be a text"};
    return false;
  }
  into = it->get<std::string>();
  return true;
}

bool optionalCount(const nlohmann::json& args, const char* name, std::int64_t least, std::int64_t most,
                   std::int64_t fallback, std::int64_t& into, BridgeError& error) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) {
    into = fallback;
    return true;
  }
  // NAN stands in for anything but a number and fails the isfinite test, so one message covers a
  // wrong type, a fraction and a value out of range. From 1 to 50, 3.0 is taken as 3, while 2.5,
  // 51 and the text "3" are refused.
  const double value = it->is_number() ? it->get<double>() : NAN;
  if (!std::isfinite(value) || value != std::floor(value) || value < static_cast<double>(least) ||
      value > static_cast<double>(most)) {
    error = {
        ErrorCode::badArgument, name,
        std::string(name) + " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most)};
    return false;
  }
  into = static_cast<std::int64_t>(value);
  return true;
}

}  // namespace tavrin::desktop
