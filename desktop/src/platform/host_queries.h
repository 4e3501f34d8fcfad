#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::desktop {

struct Size {
  int width = 0;
  int height = 0;
};
struct Position {
  int x = 0;
  int y = 0;
};
struct MonitorInfo {
  std::string name;
  Position position;
  Size size;
  double scaleFactor = 1;
};

// What the window system can tell about the window "main" and its web view,
// and the desktop's default handler. Each platform backend implements it; the
// bridge's command handlers read through it.
class HostQueries {
 public:
  virtual ~HostQueries() = default;
  virtual std::string windowTitle() = 0;
  virtual Size innerSize() = 0;  // physical pixels
  virtual Size outerSize() = 0;
  virtual Position innerPosition() = 0;
  virtual Position outerPosition() = 0;
  virtual double scaleFactor() = 0;
  virtual bool isMaximized() = 0;
  virtual bool isMinimized() = 0;
  virtual bool isFullscreen() = 0;
  virtual bool isFocused() = 0;
  virtual bool isVisible() = 0;
  virtual std::vector<MonitorInfo> monitors() = 0;  // the primary one first
  virtual std::optional<MonitorInfo> currentMonitor() = 0;
  // Hands the address to the desktop's default handler without a shell;
  // returns the system's error description on failure.
  virtual std::optional<std::string> openWithDefaultHandler(std::string_view address) = 0;
};

}  // namespace tavrin::desktop
