#include "bridge/bridge_scripts.h"

namespace tavrin::desktop {
namespace {

// Installed before the page's own scripts. The key stays inside the closure,
// so only this script's messages carry it.
constexpr std::string_view bridgeTemplate = R"JS((() => {
  const key = "@KEY@";
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.@HANDLER@;
  const pending = new Map();
  let nextId = 1;
  const invoke = (cmd, args = {}) =>
    new Promise((resolve, reject) => {
      if (!channel) return reject("bridge unavailable");
      // A lone surrogate has no UTF-8 form: the host could not read the call.
      let wellFormed = true;
      const id = nextId++;
      const text = JSON.stringify({ key, id, cmd, args }, (name, value) => {
        if (typeof value === "string" && value.isWellFormed && !value.isWellFormed()) wellFormed = false;
        return value;
      });
      if (!wellFormed) return reject("arguments must be well-formed Unicode text");
      pending.set(id, { resolve, reject });
      channel.postMessage(text);
    });
  const settle = (id, ok, value) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    (ok ? call.resolve : call.reject)(value);
  };
  Object.defineProperty(window, "__TAVRIN__", {
    value: Object.freeze({
      inHost: true,
      invoke,
      settle,
      windowLabel: "main",
      webviewLabel: "main",
      path: Object.freeze({ sep: "/", delimiter: ":" }),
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
  script.append(jsonValue);
  script += ");";
  return script;
}

}  // namespace tavrin::desktop
