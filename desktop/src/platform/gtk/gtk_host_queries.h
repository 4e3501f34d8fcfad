#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <utility>

#include "outreach/outreach_service.h"
#include "panels/panel_service.h"

#include "platform/gtk/gtk_host_extension.h"
#include "platform/host_queries.h"

namespace tavrin::desktop {

// HostQueries answered by GTK for one window and its web view. Before the
// window exists and after it is destroyed the answers are those of no window.
class GtkHostQueries final : public HostQueries {
 public:
  // Runs the body of a toolkit callback (the dialog's answer) so that an
  // exception stops there.
  using Guard = std::function<void(const std::function<void()>& body)>;
  GtkHostQueries(HostExtension* extension, Guard guard) : extension_(extension), guard_(std::move(guard)) {}
  // The outreach log asks this object for the day: it stays where it is.
  GtkHostQueries(const GtkHostQueries&) = delete;
  GtkHostQueries& operator=(const GtkHostQueries&) = delete;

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
  bool chooseSavePath(std::string_view suggestedName, SaveChoice chosen) override;
  bool chooseOpenPaths(OpenChoice mode, OpenChosen chosen) override;
  // The extension's fixed day, or the local calendar day.
  std::chrono::year_month_day today() override;
  OutreachService* outreach() override { return outreach_.get(); }
  // The log checks its dates against this host's day.
  void setOutreachLog(std::filesystem::path file) {
    outreach_ = std::make_unique<OutreachService>(std::move(file), [this] { return today(); });
  }
  PanelService* panels() override { return panels_.get(); }
  // The imported panels live in `folder`, prepared at once.
  void setPanelLibrary(std::filesystem::path folder) { panels_ = std::make_unique<PanelService>(std::move(folder)); }

 private:
  struct PendingSave;
  GdkWindow* gdkWindow();
  int scale();
  void settleSave(std::optional<std::string> path);
  static void onSaveResponse(GtkNativeDialog* dialog, gint response, gpointer self);
  void settleOpen(std::vector<std::string> paths);
  static void onOpenResponse(GtkNativeDialog* dialog, gint response, gpointer self);

  HostExtension* extension_ = nullptr;
  Guard guard_;
  SaveChoice saving_;   // the save dialog's continuation
  OpenChosen opening_;  // the open dialog's continuation

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<OutreachService> outreach_;
  std::unique_ptr<PanelService> panels_;
};

}  // namespace tavrin::desktop
