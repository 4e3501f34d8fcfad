#pragma once
// Window-system answers of a made-up window, and a record of what was handed
// to the default handler.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_queries.h"

namespace tavrin::desktop::testing {

class FakeHostQueries : public HostQueries {
 public:
  std::string title = "Tavrin Health";
  std::vector<std::string> opened;
  std::optional<std::string> openError;
  std::function<void()> onOpen;            // runs before an address is recorded, e.g. to throw
  std::vector<std::string> saveDialogs;    // the suggested names, one per dialog shown
  SaveChoice pendingSave;                  // the open dialog's continuation, if any
  OutreachService* outreachLog = nullptr;  // none: the window keeps no outreach log
  std::vector<OpenChoice> openDialogs;     // the mode of each open dialog shown
  OpenChosen pendingOpen;                  // the open dialog's continuation, if any
  PanelService* panelLibrary = nullptr;    // none: the window keeps no panels
  std::chrono::year_month_day day = std::chrono::year{2026} / 12 / 15;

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
  bool chooseSavePath(std::string_view suggestedName, SaveChoice chosen) override {
    if (pendingSave) return false;
    saveDialogs.emplace_back(suggestedName);
    pendingSave = std::move(chosen);
    return true;
  }
  bool chooseOpenPaths(OpenChoice mode, OpenChosen chosen) override {
    if (pendingOpen) return false;
    openDialogs.push_back(mode);
    pendingOpen = std::move(chosen);
    return true;
  }
  std::chrono::year_month_day today() override { return day; }
  OutreachService* outreach() override { return outreachLog; }
  PanelService* panels() override { return panelLibrary; }
  // The user's decision on the save dialog: a path, or nothing to cancel.
  void decideSave(std::optional<std::string> path) {
    SaveChoice chosen = std::move(pendingSave);
    pendingSave = nullptr;
    chosen(std::move(path));
  }
  // The user's decision on the open dialog: the paths, or none to cancel.
  void decideOpen(std::vector<std::string> paths) {
    OpenChosen chosen = std::move(pendingOpen);
    pendingOpen = nullptr;
    chosen(std::move(paths));
  }
};

}  // namespace tavrin::desktop::testing
