#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_queries.h"

namespace tavrin::desktop {

// What the GTK backend hands a build that extends it (the test probe): the
// window and its web view, once both exist and before the first navigation
// starts. Both stay valid until the window's "destroy" signal.
class HostExtension {
 public:
  // The user's decision in the save dialog: the chosen path, or none for cancel.
  struct SaveDialogAnswer {
    std::optional<std::string> path;
  };

  // The user's decision in the open dialog: the chosen paths, or none for cancel.
  struct OpenDialogAnswer {
    std::vector<std::string> paths;
  };

  virtual ~HostExtension() = default;
  virtual void attach(GtkWindow* window, WebKitWebView* view) = 0;

  // A build whose display has no one at it answers the save dialog here
  // instead of showing it; the answer still reaches the page later, as the
  // dialog's would. Nothing means: show the dialog.
  virtual std::optional<SaveDialogAnswer> answerSaveDialog(std::string_view suggestedName) {
    static_cast<void>(suggestedName);
    return std::nullopt;
  }

  // The same for the open dialog of an export (`mode`: files or a folder).
  virtual std::optional<OpenDialogAnswer> answerOpenDialog(OpenChoice mode) {
    static_cast<void>(mode);
    return std::nullopt;
  }

  // A build that sets the host's clock (the test probe, to check dates from
  // a known day) gives the day the host goes by here; nothing: the local
  // calendar day.
  virtual std::optional<std::chrono::year_month_day> fixedToday() const { return std::nullopt; }

  // A build that checks the window while the disk is slow (the test probe)
  // gives here how long each job queued for the worker waits before it runs;
  // asked on the window's thread as the job is queued.
  virtual std::chrono::milliseconds workerDelay() const { return {}; }

  // A build that starts no other program takes the address the default
  // handler would get here instead, and returns true; false: start it.
  virtual bool takeLaunch(std::string_view address) {
    static_cast<void>(address);
    return false;
  }
};

}  // namespace tavrin::desktop
