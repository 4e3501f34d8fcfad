#include "bridge/bridge_scripts.h"

namespace tavrin::desktop {
namespace {

// Installed before the page's own scripts. Everything the bridge calls later
// is taken now, while the environment is still the engine's own: the
// serializer, the channel's post function bound to the channel, Promise, Map
// and the methods used on them. The key never passes through anything page
// script can replace: the message's text is put together here around it, and
// only the command and the arguments go through the serializer.
constexpr std::string_view bridgeTemplate = R"JS((() => {
  const key = "@KEY@";
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.@HANDLER@;
  const post = channel ? channel.postMessage.bind(channel) : null;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const isWellFormed = String.prototype.isWellFormed;
  const BridgePromise = Promise;
  const pending = new Map();
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const freeze = Object.freeze;
  const parse = JSON.parse;
  let nextId = 1;
  // A lone surrogate has no UTF-8 form: the host could not read the call.
  const wellFormed = (text) => apply(isWellFormed, text, []);
  // A refused call rejects with {code, field, message}, as the host's do.
  const refusal = (code, field, message) => freeze({ code, field, message });
  const invoke = (cmd, args = {}) =>
    new BridgePromise((resolve, reject) => {
      if (!post) return reject(refusal("unavailable", "", "bridge unavailable"));
      if (typeof cmd !== "string") return reject(refusal("bad_argument", "cmd", "the command name must be a text"));
      let textsWellFormed = wellFormed(cmd);
      const argsText = stringify(args, (name, value) => {
        if (!wellFormed(name) || (typeof value === "string" && !wellFormed(value))) textsWellFormed = false;
        return value;
      });
      if (!textsWellFormed) return reject(refusal("bad_argument", "", "arguments must be well-formed Unicode text"));
      const id = nextId++;
      const argsJson = argsText === undefined ? "{}" : argsText;
      const text = '{"key":"' + key + '","id":' + id + ',"cmd":' + stringify(cmd) + ',"args":' + argsJson + "}";
      apply(mapSet, pending, [id, { resolve, reject }]);
      post(text);
    });
  // The host hands the value over as JSON text: the engine reads a text
  // with JSON.parse many times faster than it compiles the same value as a
  // literal of the script.
  const settle = (id, ok, json) => {
    const call = apply(mapGet, pending, [id]);
    if (!call) return;
    apply(mapDelete, pending, [id]);
    apply(ok ? call.resolve : call.reject, undefined, [parse(json)]);
  };
  Object.defineProperty(window, "__TAVRIN__", {
    value: freeze({
      inHost: true,
      invoke,
      settle,
      windowLabel: "main",
      webviewLabel: "main",
      path: freeze({ sep: "/", delimiter: ":" }),
    }),
  });

  // Links that ask for a new window open in the desktop's default handler.
  const external = /^(https?:\/\/|mailto:|tel:)/;
  const watchLinks = () =>
    document.body.addEventListener("click", (event) => {
      let element = event.target;
      while (element && !(element instanceof HTMLAnchorElement)) element = element.parentElement;
      if (!element) return;
      const address = element.href;
      if (address && external.test(address) && element.target === "_blank") {
        event.preventDefault();
        invoke("plugin:shell|open", { path: address }).catch(() => {});
      }
    });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", watchLinks);
  else watchLinks();
})();
)JS";

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Appends `text` as a single-quoted script text: backslash, quote and the
// line terminators escaped, every other character as it is (JSON text is
// UTF-8 already).
void appendScriptText(std::string& script, std::string_view text) {
  script.reserve(script.size() + text.size() + text.size() / 16 + 2);
  script += '\'';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == '\'') {
      script += '\\';
      script += c;
    } else if (c == '\n') {
      script += "\\n";
    } else if (c == '\r') {
      script += "\\r";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      script += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      script += c;
    }
  }
  script += '\'';
}

}  // namespace

std::string bridgeScript(std::string_view key) {
  std::string script(bridgeTemplate);
  replaceAll(script, "@KEY@", key);
  replaceAll(script, "@HANDLER@", bridgeMessageHandler);
  return script;
}

std::string bridgeReplyScript(std::uint64_t id, bool ok, std::string_view jsonValue) {
  std::string script = "window.__TAVRIN__ && window.__TAVRIN__.settle(";
  script += std::to_string(id);
  script += ok ? ", true, " : ", false, ";
  appendScriptText(script, jsonValue);
  script += ");";
  return script;
}

}  // namespace tavrin::desktop
