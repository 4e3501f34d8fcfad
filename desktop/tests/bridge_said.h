#pragma once
// What a reply says: a result as it is, a refusal by its message.
#include <nlohmann/json.hpp>

#include "bridge/command_table.h"

namespace tavrin::desktop {

inline nlohmann::json said(const BridgeReply& reply) {
  if (reply.ok || !reply.value.is_object() || !reply.value.contains("message")) return reply.value;
  return reply.value["message"];
}

}  // namespace tavrin::desktop
