#include "bridge/bridge_endpoint.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "bridge/bridge_key.h"
#include "bridge/bridge_scripts.h"
#include "bridge/command_router.h"

namespace tavrin::desktop {

namespace {

using Json = nlohmann::json;

// The first reading of a message: its top-level key and id. It stops as soon
// as it has both, or at the first container past the depth limit, or at the
// first error, and keeps no other value.
class CallHeader final : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::string> callKey;
  std::optional<std::uint64_t> id;
  bool tooDeep = false;
  bool isObject = false;

  bool identified() const { return callKey && id; }

  bool null() override { return value(Json(nullptr)); }
  bool boolean(bool v) override { return value(Json(v)); }
  bool number_integer(number_integer_t v) override { return value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
  bool string(string_t& v) override { return value(Json(std::move(v))); }
  bool binary(binary_t&) override { return value(Json(nullptr)); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) isObject = true;
    return enter();
  }
  bool key(string_t& name) override {
    if (depth_ == 1) field_ = std::move(name);
    return true;
  }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool enter() {
    field_.clear();
    if (++depth_ > bridgeCallDepthLimit) {
      tooDeep = true;
      return false;
    }
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }
  bool value(Json v) {
    if (depth_ == 1 && isObject) {
      if (field_ == "key" && v.is_string()) callKey = v.get<std::string>();
      if (field_ == "id" && v.is_number_unsigned()) id = v.get<std::uint64_t>();
    }
    field_.clear();
    return !identified();
  }

  std::size_t depth_ = 0;
  std::string field_;
};

// How deeply the JSON text nests: the most containers open at once, brackets
// inside strings not counted. One pass, no recursion.
std::size_t nestingDepth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Texts from the window system need not be UTF-8; a bad byte becomes U+FFFD.
std::string settleScript(std::uint64_t id, const BridgeReply& reply) {
  const std::string json = reply.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return bridgeReplyScript(id, reply.ok, json);
}

}  // namespace

std::string bridgeCallTooLarge() { return "the call is larger than " + std::to_string(bridgeCallSizeLimit) + " bytes"; }

std::string bridgeCallTooDeep() {
  return "the call nests deeper than " + std::to_string(bridgeCallDepthLimit) + " levels";
}

BridgeEndpoint::BridgeEndpoint(std::string key, const AppConfig& config, HostQueries& host, ScriptSink sendLater,
                               CommandThreads threads)
    : key_(std::move(key)),
      config_(config),
      host_(host),
      sendLater_(std::move(sendLater)),
      threads_(std::move(threads)) {}

std::string BridgeEndpoint::pageScript() const { return bridgeScript(key_); }

std::optional<std::string> BridgeEndpoint::answer(std::string_view message, PageOrigin origin) const {
  if (origin != PageOrigin::privateOrigin) return std::nullopt;

  // The key and id come first in the bridge's text: they are read without
  // reading the rest, so that a refusal can name the call.
  CallHeader header;
  Json::sax_parse(message, &header, Json::input_format_t::json, true);
  if (!header.isObject || !header.callKey || !sameKey(*header.callKey, key_) || !header.id) return std::nullopt;
  const std::uint64_t callId = *header.id;
  if (message.size() > bridgeCallSizeLimit)
    return settleScript(callId, refusedReply(ErrorCode::badArgument, "", bridgeCallTooLarge()));
  if (header.tooDeep || nestingDepth(message) > bridgeCallDepthLimit)
    return settleScript(callId, refusedReply(ErrorCode::badArgument, "", bridgeCallTooDeep()));

  // Read as a whole only now that size and depth are known to be bounded.
  const Json call = Json::parse(message, nullptr, false);
  if (!call.is_object())
    return settleScript(callId, refusedReply(ErrorCode::badArgument, "", std::string(bridgeCallNotJson)));
  const auto cmd = call.find("cmd");
  if (cmd == call.end() || !cmd->is_string())
    return settleScript(callId, refusedReply(ErrorCode::badArgument, "cmd", std::string(bridgeCommandNotText)));
  static const Json noArguments = Json::object();
  const auto a = call.find("args");
  const Json& args = a != call.end() && a->is_object() ? *a : noArguments;

  LateReply lateReply;
  if (sendLater_) {
    lateReply = [this, callId, page = page_](BridgeReply reply) {
      if (page == page_) sendLater_(settleScript(callId, reply));
    };
  }

  BridgeReply reply;
  try {
    reply = handleBridgeCall(cmd->get_ref<const std::string&>(), args, config_.windows[0].label, origin, config_, host_,
                             std::move(lateReply), threads_);
  } catch (const std::exception& e) {
    // A handler's failure settles the call as an error; the host goes on.
    reply = refusedReply(ErrorCode::internal, "", e.what());
  }
  if (reply.later) return std::nullopt;
  return settleScript(callId, reply);
}

}  // namespace tavrin::desktop
