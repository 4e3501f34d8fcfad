#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/host_queries.h"

namespace tavrin::desktop {

// HostQueries answered by GTK for one window and its web view. Before the
// window exists and after it is destroyed the answers are those of no window.
class GtkHostQueries final : public HostQueries {
 public:
  void setWindow(GtkWidget* window, WebKitWebView* view) {
    window_ = window;
    view_ = view;
  }

  std::string windowTitle() override;
  Size innerSize() override;
  Size outerSize() override;
  Position innerPosition() override;
  Position outerPosition() override;
  double scaleFactor() override;
  bool isMaximized() override;
  bool isMinimized() override;
  bool isFullscreen() override;
  bool isFocused() override;
  bool isVisible() override;
  std::vector<MonitorInfo> monitors() override;
  std::optional<MonitorInfo> currentMonitor() override;
  std::optional<std::string> openWithDefaultHandler(std::string_view address) override;

 private:
  GdkWindow* gdkWindow();
  int scale();

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace tavrin::desktop
