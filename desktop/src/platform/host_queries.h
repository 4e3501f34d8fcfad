#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/outreach/outreach_dates.h"

namespace tavrin::desktop {

class OutreachService;
class PanelService;

// What the open dialog lets the user choose: any number of export files, or
// one folder.
enum class OpenChoice { files, folder };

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
// the desktop's default handler, and the save and open dialogs. Each platform backend implements it; the
// bridge's command handlers read through it, on the window's thread only.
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
  // Shows the save dialog, modal to the window, with `suggestedName` filled
  // in and overwriting confirmed by the user. Returns at once; `chosen` runs
  // later on the same thread with the chosen path, or with nothing when the
  // user cancels. Returns false, and never runs `chosen`, when a save dialog
  // is already open.
  using SaveChoice = std::function<void(std::optional<std::string> path)>;
  virtual bool chooseSavePath(std::string_view suggestedName, SaveChoice chosen) = 0;
  // Shows the open dialog for a FHIR export, modal to the window: in `files`
  // mode one or more .json / .ndjson files, in `folder` mode one folder.
  // Returns at once; `chosen` runs later on the same thread with the chosen
  // paths, or with none when the user cancels. Returns false, and never runs
  // `chosen`, when an open dialog is already open.
  using OpenChosen = std::function<void(std::vector<std::string> paths)>;
  virtual bool chooseOpenPaths(OpenChoice mode, OpenChosen chosen) = 0;
  // The calendar day the host goes by: the page's today, and the day the
  // outreach log's date rules take as today. The local calendar day unless
  // a backend is told otherwise. Answered without the window system: the
  // outreach log asks it on the worker.
  virtual std::chrono::year_month_day today() { return outreach::localToday(); }
  // The outreach log kept in the application's data folder; none for a
  // window that keeps nothing between runs.
  virtual OutreachService* outreach() { return nullptr; }
  // The imported panels kept in the application's data folder; none for a
  // window that keeps nothing between runs.
  virtual PanelService* panels() { return nullptr; }
};

}  // namespace tavrin::desktop
