#pragma once
#include <memory>
#include <optional>
#include <string>

#include "config/app_config.h"

namespace tavrin::desktop {

// A backend's extension point for builds other than the released program
// (the test probe). Each backend defines it in its own header; the released
// program passes none.
class HostExtension;

// A platform's window shell with its system web view. `run` opens the window
// "main", serves the store under the private origin, runs the event loop and
// returns when the window is closed, or returns the failure's description.
class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  virtual std::optional<std::string> run(const AppConfig& config) = 0;
};

std::unique_ptr<WebViewHost> makeWebViewHost(HostExtension* extension = nullptr);  // the backend of this platform

}  // namespace tavrin::desktop
