#pragma once
#include <array>
#include <string>
#include <string_view>

#include "bridge/bridge_error.h"
#include "bridge/page_origin.h"

namespace tavrin::desktop {

// A granted command, written on the bridge as "plugin:" + family + "|" + name.
struct GrantedCommand {
  std::string_view family;
  std::string_view name;
};

// The permission set of the capability "default": granted to the window
// "main" for the private origin only. Nothing that changes, creates or closes
// a window or web view, and nothing that runs a program, is in it.
inline constexpr std::string_view grantedWindow = "main";
extern const std::array<GrantedCommand, 93> grantedCommands;

// The host's own commands, called by their plain names, granted the same way
// (window "main", private origin only).
extern const std::array<std::string_view, 29> grantedApplicationCommands;

enum class CallCheck { allowed, notAllowed, notFound };

// Decides a bridge call by the command as called, the calling window's label
// and the origin of its page. A plain name that is not one of the host's own
// commands is not found.
CallCheck checkCall(std::string_view command, std::string_view windowLabel, PageOrigin origin);

// "Command {command} not allowed by ACL" / "Command {command} not found".
std::string refusalText(std::string_view command, CallCheck check);

// The refusal as the host's error: not_found, or refused when not allowed.
BridgeError callRefusal(std::string_view command, CallCheck check);

}  // namespace tavrin::desktop
