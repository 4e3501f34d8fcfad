#pragma once
// Window-system answers of a made-up window, and a record of what was handed
// to the default handler.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_queries.h"

namespace tavrin::desktop::testing {

class FakeHostQueries : public HostQueries {
 public:
  std::string title = "Tavrin Health";
  std::vector<std::string> opened;
  std::optional<std::string> openError;
  std::function<void()> onOpen;  // runs before an address is recorded, e.g. to throw

  std::string windowTitle() override { return title; }
  Size innerSize() override { return {1440, 900}; }
  Size outerSize() override { return {1440, 937}; }
  Position innerPosition() override { return {10, 47}; }
  Position outerPosition() override { return {10, 10}; }
  double scaleFactor() override { return 1.5; }
  bool isMaximized() override { return false; }
  bool isMinimized() override { return false; }
  bool isFullscreen() override { return false; }
  bool isFocused() override { return true; }
  bool isVisible() override { return true; }
  std::vector<MonitorInfo> monitors() override { return {{"screen", {0, 0}, {1920, 1080}, 1}}; }
  std::optional<MonitorInfo> currentMonitor() override { return monitors().front(); }
  std::optional<std::string> openWithDefaultHandler(std::string_view address) override {
    if (onOpen) onOpen();
    opened.emplace_back(address);
    return openError;
  }
};

}  // namespace tavrin::desktop::testing
