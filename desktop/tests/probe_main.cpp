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
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/startup.h"
#include "probe_view.h"

namespace {

using tavrin::desktop::probe::ProbeView;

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

// The text of /proc/<pid>/stat after the command name, which may hold spaces.
std::optional<std::vector<std::string>> statFields(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;  // fields[0] is the state (field 3), fields[1] the parent (field 4)
}

// Milliseconds since this process started, by the kernel's start time.
long long msSinceProcessStart() {
  auto fields = statFields("self");
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  if (!fields || fields->size() < 20) return -1;
  const double startSeconds = std::stod((*fields)[19]) / static_cast<double>(sysconf(_SC_CLK_TCK));  // field 22
  const double nowSeconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  return static_cast<long long>((nowSeconds - startSeconds) * 1000.0 + 0.5);
}

long long pssKb(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::stoll(line.substr(4));
  }
  return 0;
}

// This process and every process descended from it (the web engine's
// processes, and the sandbox launcher between them).
std::vector<std::string> processTree() {
  std::multimap<std::string, std::string> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto fields = statFields(pid); fields && fields->size() > 1) children.emplace((*fields)[1], pid);
  }
  std::vector<std::string> tree;
  std::vector<std::string> pending{std::to_string(getpid())};
  while (!pending.empty()) {
    tree.push_back(pending.back());
    pending.pop_back();
    auto [first, last] = children.equal_range(tree.back());
    for (auto it = first; it != last; ++it) pending.push_back(it->second);
  }
  return tree;
}

long long totalPssKb() {
  long long total = 0;
  for (const std::string& pid : processTree()) total += pssKb(pid);
  return total;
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
