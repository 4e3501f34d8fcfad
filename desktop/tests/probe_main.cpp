// The test build of the host: runs the program as released and, once the
// page shows the work queue, reports what a test needs as one JSON line on
// standard output, then closes the window.
//
//   tavrin-health-probe [--script FILE] [--screenshot PNG] [--wait-ms N]
//
// The script is the body of an async function run in the page; its awaited
// result is reported as "scriptResult". "pssKb" is the proportional set size
// of this process and all its descendants (the web engine's processes), read
// --wait-ms after the work queue showed.
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/startup.h"
#include "probe_view.h"
#include "process_figures.h"

namespace {

using tavrin::desktop::probe::msSinceProcessStart;
using tavrin::desktop::probe::ProbeView;
using tavrin::desktop::probe::processTree;
using tavrin::desktop::probe::totalPssKb;

struct Options {
  std::optional<std::string> script;
  std::optional<std::string> screenshot;
  unsigned waitMs = 0;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (arg == "--script") {
      std::ifstream in(value, std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream text;
      text << in.rdbuf();
      options.script = text.str();
    } else if (arg == "--screenshot") {
      options.screenshot = value;
    } else if (arg == "--wait-ms") {
      options.waitMs = static_cast<unsigned>(std::stoul(value));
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

void runPageScript(ProbeView& host, Report& report) {
  if (!report.options.script) return takeScreenshot(host, report);
  host.runScript(*report.options.script, [&host, &report](const std::string& json) {
    report.line["scriptResult"] = nlohmann::json::parse(json, nullptr, false);
    if (report.line["scriptResult"].is_discarded()) report.line["scriptResult"] = json;
    report.line["title"] = host.windowTitle();  // as it stands after the script
    takeScreenshot(host, report);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: tavrin-health-probe [--script FILE] [--screenshot PNG] [--wait-ms N]\n";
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
            runPageScript(*r->host, *r);
          });
          return G_SOURCE_REMOVE;
        },
        &report);
  });
  return tavrin::desktop::runDesktop(&view);
}
