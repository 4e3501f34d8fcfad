#include "bridge/bridge_endpoint.h"

#include <cstdint>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "bridge/bridge_key.h"
#include "bridge/bridge_scripts.h"
#include "bridge/command_router.h"

namespace tavrin::desktop {

namespace {

// Texts from the window system need not be UTF-8; a bad byte becomes U+FFFD.
std::string settleScript(std::uint64_t id, const BridgeReply& reply) {
  const std::string json = reply.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return bridgeReplyScript(id, reply.ok, json);
}

}  // namespace

BridgeEndpoint::BridgeEndpoint(std::string key, const AppConfig& config, HostQueries& host, ScriptSink sendLater)
    : key_(std::move(key)), config_(config), host_(host), sendLater_(std::move(sendLater)) {}

std::string BridgeEndpoint::pageScript() const { return bridgeScript(key_); }

std::optional<std::string> BridgeEndpoint::answer(std::string_view message, PageOrigin origin) const {
  if (origin != PageOrigin::privateOrigin) return std::nullopt;
  const nlohmann::json call = nlohmann::json::parse(message, nullptr, false);
  if (!call.is_object()) return std::nullopt;
  const auto key = call.find("key");
  const auto id = call.find("id");
  const auto cmd = call.find("cmd");
  if (key == call.end() || !key->is_string() || !sameKey(key->get_ref<const std::string&>(), key_)) return std::nullopt;
  if (id == call.end() || !id->is_number_unsigned()) return std::nullopt;
  if (cmd == call.end() || !cmd->is_string()) return std::nullopt;
  nlohmann::json args = nlohmann::json::object();
  if (const auto a = call.find("args"); a != call.end() && a->is_object()) args = *a;

  const std::uint64_t callId = id->get<std::uint64_t>();
  LateReply lateReply;
  if (sendLater_) {
    lateReply = [callId, send = sendLater_](BridgeReply reply) { send(settleScript(callId, reply)); };
  }

  BridgeReply reply;
  try {
    reply = handleBridgeCall(cmd->get_ref<const std::string&>(), args, config_.windows[0].label, origin, config_, host_,
                             std::move(lateReply));
  } catch (const std::exception& e) {
    // A handler's failure settles the call as an error; the host goes on.
    reply = BridgeReply{false, e.what()};
  }
  if (reply.later) return std::nullopt;
  return settleScript(callId, reply);
}

}  // namespace tavrin::desktop
