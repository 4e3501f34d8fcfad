#pragma once
// The probe's hold on the host's window: the test-only abilities (run a
// script in the page, take a screenshot, see when the work queue shows) on
// the GTK backend's extension point. Compiled into the probe only.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_host_extension.h"

namespace tavrin::desktop::probe {

// The probe's callbacks run from the toolkit's C frames: a failure ends the
// probe here rather than unwinding through them.
template <class Body>
void guarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& e) {
    std::cerr << "probe: " << e.what() << std::endl;
    std::_Exit(1);
  } catch (...) {
    std::cerr << "probe: unknown error" << std::endl;
    std::_Exit(1);
  }
}

class ProbeView final : public HostExtension {
 public:
  // `shown` is called once, when the page first shows the work queue.
  explicit ProbeView(std::function<void(ProbeView&)> shown) : shown_(std::move(shown)) {}

  void attach(GtkWindow* window, WebKitWebView* view) override;

  // The save dialog is answered with `answer` (a path, or none for cancel)
  // once one is set; every name it was asked with is kept.
  void setSaveAnswer(std::optional<std::string> answer) { saveAnswer_ = SaveDialogAnswer{std::move(answer)}; }
  std::optional<SaveDialogAnswer> answerSaveDialog(std::string_view suggestedName) override;
  const std::vector<std::string>& saveDialogsAsked() const { return saveDialogsAsked_; }

  // The open dialog is answered with `path` (a file or a folder; none for
  // cancel) once one is set; the mode of every dialog asked for is kept.
  void setOpenAnswer(std::optional<std::string> path);
  std::optional<OpenDialogAnswer> answerOpenDialog(OpenChoice mode) override;
  const std::vector<std::string>& openDialogsAsked() const { return openDialogsAsked_; }

  // The host goes by this day instead of the local calendar day.
  void setToday(std::chrono::year_month_day day) { today_ = day; }
  std::optional<std::chrono::year_month_day> fixedToday() const override { return today_; }

  // Each job the host queues for its worker waits this long first, as on a
  // slow disk; from when it is set.
  void setWorkerDelay(std::chrono::milliseconds delay) { workerDelay_ = delay; }
  std::chrono::milliseconds workerDelay() const override { return workerDelay_; }

  // The default handler is never started: every address it would have got
  // is kept instead.
  bool takeLaunch(std::string_view address) override {
    launches_.emplace_back(address);
    return true;
  }
  const std::vector<std::string>& launches() const { return launches_; }

  // Presses and releases a key given as an accelerator ("F5", "<Control>r")
  // on the window, as the window system would deliver it. False when the
  // text names no key.
  bool pressKey(const std::string& accelerator);
  // Emits the web view's "context-menu" signal with a menu of every stock
  // entry, as the engine does on a right click; returns the stock actions
  // left in it, or nothing when the host's handler kept the menu from showing.
  std::optional<std::vector<int>> contextMenuAsShown();

  // Runs `script` as the body of an async function in the page and hands its
  // awaited result to `done` as JSON text ({"scriptError": …} if it threw).
  void runScript(const std::string& script, std::function<void(std::string json)> done);
  // Writes the visible part of the web view as a PNG file.
  void screenshot(const std::string& pngPath, std::function<void(bool ok)> done);
  std::string windowTitle() const;
  int innerWidth() const;  // logical pixels
  int innerHeight() const;
  void quit();

 private:
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  void waitForWorkQueue();

  std::function<void(ProbeView&)> shown_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool watching_ = false;
  std::optional<SaveDialogAnswer> saveAnswer_;
  std::optional<OpenDialogAnswer> openAnswer_;
  std::optional<std::chrono::year_month_day> today_;
  std::chrono::milliseconds workerDelay_{};
  std::vector<std::string> saveDialogsAsked_;
  std::vector<std::string> openDialogsAsked_;
  std::vector<std::string> launches_;
};

}  // namespace tavrin::desktop::probe
