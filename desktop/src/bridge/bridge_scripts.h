#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::desktop {

// The name of the web view's message handler that carries bridge calls.
inline constexpr std::string_view bridgeMessageHandler = "tavrinBridge";

// The script injected into the top frame of every page before its own
// scripts: the bridge object (window.__TAVRIN__.invoke(command, args) → a
// promise), the page's window and web-view labels, the path separators, and
// the link handler that opens target="_blank" http(s), mailto and tel links
// through "plugin:shell|open". `key` is drawn per run and tags the bridge's
// own messages.
std::string bridgeScript(std::string_view key);

// The script that settles call `id` in the page with a result or an error.
std::string bridgeReplyScript(std::uint64_t id, bool ok, std::string_view jsonValue);

}  // namespace tavrin::desktop
