#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/app_config.h"

namespace tavrin::desktop {

// Extra behaviour of the test build only; the released program passes none.
struct HostHooks {
  // Called once the page shows the work queue, with a function that runs a
  // script in the page and hands its JSON result to a callback, and one
  // that writes a PNG screenshot of the web view.
  std::function<void(class HostControl&)> onWorkQueueShown;
};

// What a test hook may do with the running host.
class HostControl {
 public:
  virtual ~HostControl() = default;
  virtual void runScript(const std::string& script, std::function<void(std::string json)> done) = 0;
  virtual void screenshot(const std::string& pngPath, std::function<void(bool ok)> done) = 0;
  virtual std::string windowTitle() = 0;
  virtual int innerWidth() = 0;   // logical pixels
  virtual int innerHeight() = 0;
  virtual void quit() = 0;
};

// A platform's window shell with its system web view. `run` opens the window
// "main", serves the store under the private origin, runs the event loop and
// returns when the window is closed, or returns the failure's description.
class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  virtual std::optional<std::string> run(const AppConfig& config, const HostHooks& hooks) = 0;
};

std::unique_ptr<WebViewHost> makeWebViewHost();  // the backend of this platform

}  // namespace tavrin::desktop
