// The test build of the host: runs the program as released and, once the
// page shows the work queue, reports what a test needs as one JSON line on
// standard output, then closes the window.
//
//   tavrin-health-probe [--script FILE] [--save-answer PATH|cancel]
//                       [--open-answer PATH|cancel]
//                       [--keys ACCELERATOR,...] [--after-script FILE]
//                       [--screenshot PNG] [--wait-ms N] [--today YYYY-MM-DD]
//                       [--kill-web-process TIMES] [--worker-delay-ms N]
//
// The script is the body of an async function run in the page; its awaited
// result is reported as "scriptResult". The save dialog is not shown: the
// probe answers it with --save-answer (a path, or "cancel") and reports the
// names it was asked with as "saveDialogs"; without the option the real
// dialog shows, as in the released program. The open dialog of an import is
// answered the same way with --open-answer (a file or a folder, or "cancel"),
// and the modes it was asked in are reported as "openDialogs". The default handler is never
// started: the addresses handed to it are reported as "launches". The keys (GTK accelerator texts such as "F5" or
// "<Control>r") are pressed on the window after the script, and the after-script runs a second later
// ("afterScriptResult"). "contextMenu" lists the stock actions the host leaves in a context menu that offered all of
// them (null: not shown). "pssKb" is the proportional set size of this process and all its descendants (the web
// engine's processes), read
// --wait-ms after the work queue showed. With --today the host goes by that day instead of the local calendar day:
// host_today answers it and the outreach log checks its dates against it. With --kill-web-process the page's web
// process is killed after the script, in place of the keys, as many times as asked, each time once the page shows
// again with its notice ("webProcessesKilled"; "pageBack" false when it did not come back in 30 seconds). With
// --worker-delay-ms every job the host queues for its worker from the script on waits that long first, as on a slow
// disk.
#include <glib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/startup.h"
#include "probe_view.h"
#include "process_figures.h"
#include "tavrin/outreach/outreach_dates.h"

namespace {

using tavrin::desktop::probe::msSinceProcessStart;
using tavrin::desktop::probe::ProbeView;
using tavrin::desktop::probe::processTree;
using tavrin::desktop::probe::totalPssKb;

struct Options {
  std::optional<std::string> script;
  std::optional<std::string> afterScript;
  std::optional<std::optional<std::string>> saveAnswer;
  std::optional<std::optional<std::string>> openAnswer;
  std::vector<std::string> keys;
  std::optional<std::string> screenshot;
  unsigned waitMs = 0;
  std::optional<std::chrono::year_month_day> today;
  int killWebProcess = 0;  // times the page's web process is killed before the after-script
  unsigned workerDelayMs = 0;
};

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (arg == "--script" || arg == "--after-script") {
      std::optional<std::string> text = readText(value);
      if (!text) return std::nullopt;
      (arg == "--script" ? options.script : options.afterScript) = std::move(text);
    } else if (arg == "--save-answer") {
      options.saveAnswer = value == "cancel" ? std::nullopt : std::optional<std::string>(value);
    } else if (arg == "--open-answer") {
      options.openAnswer = value == "cancel" ? std::nullopt : std::optional<std::string>(value);
    } else if (arg == "--keys") {
      std::istringstream list(value);
      for (std::string key; std::getline(list, key, ',');) options.keys.push_back(key);
    } else if (arg == "--screenshot") {
      options.screenshot = value;
    } else if (arg == "--kill-web-process") {
      options.killWebProcess = std::stoi(value);
    } else if (arg == "--worker-delay-ms") {
      options.workerDelayMs = static_cast<unsigned>(std::stoul(value));
    } else if (arg == "--wait-ms") {
      options.waitMs = static_cast<unsigned>(std::stoul(value));
    } else if (arg == "--today") {
      options.today = tavrin::outreach::readDate(value).day;
      if (!options.today) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::string readLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::read_symlink(path, error).string();
}

// Whether the web content process runs in a mount namespace of its own, as
// the web engine's sandbox puts it.
bool webProcessSandboxed() {
  const std::string ownMounts = readLink("/proc/self/ns/mnt");
  bool found = false;
  for (const std::string& pid : processTree()) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("WebKitWebProces", 0) != 0) continue;
    const std::string mounts = readLink("/proc/" + pid + "/ns/mnt");
    if (mounts.empty() || mounts == ownMounts) return false;
    found = true;
  }
  return found;
}

struct Report {
  nlohmann::json line;
  Options options;
  ProbeView* host = nullptr;
};

void finish(ProbeView& host, Report& report) {
  std::cout << report.line.dump() << std::endl;
  host.quit();
}

void takeScreenshot(ProbeView& host, Report& report) {
  if (!report.options.screenshot) return finish(host, report);
  host.screenshot(*report.options.screenshot, [&host, &report](bool ok) {
    if (!ok) std::cerr << "probe: cannot write the screenshot\n";
    report.line["screenshot"] = ok;
    finish(host, report);
  });
}

nlohmann::json parsedOrText(const std::string& json) {
  nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
  return value.is_discarded() ? nlohmann::json(json) : value;
}

void runAfterScript(ProbeView& host, Report& report) {
  if (!report.options.afterScript) return takeScreenshot(host, report);
  host.runScript(*report.options.afterScript, [&host, &report](const std::string& json) {
    report.line["afterScriptResult"] = parsedOrText(json);
    takeScreenshot(host, report);
  });
}

// The page's web process killed (our own child, found in our process tree),
// then asked every quarter second, for at most 30 seconds, whether a page
// shows again with its notice; then again, as many times as asked.
struct PageWait {
  ProbeView* host;
  Report* report;
  int remaining;
  int tries = 0;
};

void killWebProcess(ProbeView& host, Report& report, int remaining);

gboolean askPageBack(gpointer data) {
  auto* wait = static_cast<PageWait*>(data);
  tavrin::desktop::probe::guarded([wait] {
    wait->host->runScript(
        "return document.querySelector('.page-notice') !== null && "
        "document.querySelector('main table tbody tr') !== null;",
        [wait](const std::string& json) {
          std::unique_ptr<PageWait> held(wait);
          if (json == "true") return killWebProcess(*held->host, *held->report, held->remaining - 1);
          if (++held->tries > 120) {
            held->report->line["pageBack"] = false;
            return runAfterScript(*held->host, *held->report);
          }
          g_timeout_add(250, askPageBack, held.release());
        });
  });
  return G_SOURCE_REMOVE;
}

void killWebProcess(ProbeView& host, Report& report, int remaining) {
  if (remaining <= 0) return runAfterScript(host, report);
  int killed = 0;
  for (const std::string& pid : processTree()) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("WebKitWebProces", 0) == 0 && ::kill(std::stoi(pid), SIGKILL) == 0) ++killed;
  }
  report.line["webProcessesKilled"] = report.line.value("webProcessesKilled", 0) + killed;
  g_timeout_add(250, askPageBack, new PageWait{&host, &report, remaining});
}

// Each key a tenth of a second after the one before; the after-script a
// second after the last, time enough for a reload or a history step to start.
void pressKeys(ProbeView& host, Report& report) {
  if (report.options.killWebProcess > 0) return killWebProcess(host, report, report.options.killWebProcess);
  if (report.options.keys.empty()) return runAfterScript(host, report);
  for (const std::string& key : report.options.keys) {
    if (!host.pressKey(key)) throw std::runtime_error("not a key: " + key);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(100000);
  }
  g_timeout_add(
      1000,
      [](gpointer data) -> gboolean {
        auto* r = static_cast<Report*>(data);
        tavrin::desktop::probe::guarded([r] { runAfterScript(*r->host, *r); });
        return G_SOURCE_REMOVE;
      },
      &report);
}

void runPageScript(ProbeView& host, Report& report) {
  if (!report.options.script) return pressKeys(host, report);
  host.setWorkerDelay(std::chrono::milliseconds(report.options.workerDelayMs));
  host.runScript(*report.options.script, [&host, &report](const std::string& json) {
    report.line["scriptResult"] = parsedOrText(json);
    report.line["title"] = host.windowTitle();  // as it stands after the script
    report.line["saveDialogs"] = host.saveDialogsAsked();
    report.line["openDialogs"] = host.openDialogsAsked();
    report.line["launches"] = host.launches();
    pressKeys(host, report);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: tavrin-health-probe [--script FILE] [--save-answer PATH|cancel] [--open-answer PATH|cancel]"
                 " [--keys A,B]"
                 " [--after-script FILE] [--screenshot PNG] [--wait-ms N] [--today YYYY-MM-DD]"
                 " [--kill-web-process TIMES] [--worker-delay-ms N]\n";
    return 2;
  }
  Report report{nlohmann::json::object(), *options};

  ProbeView view([&report](ProbeView& host) {
    report.line["msToWorkQueue"] = msSinceProcessStart();
    report.line["title"] = host.windowTitle();
    report.line["width"] = host.innerWidth();
    report.line["height"] = host.innerHeight();
    // Memory is read after the wait with nothing else going on in the page.
    report.host = &host;
    g_timeout_add(
        report.options.waitMs,
        [](gpointer data) -> gboolean {
          auto* r = static_cast<Report*>(data);
          tavrin::desktop::probe::guarded([r] {
            r->line["pssKb"] = totalPssKb();
            r->line["webProcessSandboxed"] = webProcessSandboxed();
            const auto menu = r->host->contextMenuAsShown();
            r->line["contextMenu"] = menu ? nlohmann::json(*menu) : nlohmann::json(nullptr);
            runPageScript(*r->host, *r);
          });
          return G_SOURCE_REMOVE;
        },
        &report);
  });
  if (report.options.saveAnswer) view.setSaveAnswer(*report.options.saveAnswer);
  if (report.options.openAnswer) view.setOpenAnswer(*report.options.openAnswer);
  if (report.options.today) view.setToday(*report.options.today);
  return tavrin::desktop::runDesktop(&view);
}
