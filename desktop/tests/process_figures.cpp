/*
 * Reads timing and memory figures from the kernel's /proc files. The stat fields of a process give
 * both its start time and its parent; the parent links are turned into a process tree, over which
 * the memory sum runs. Processes may end while being read, and then simply drop out or count as 0.
 */
#include "process_figures.h"

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tavrin::desktop::probe {
namespace {

long long pssKb(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    // The colon keeps longer names such as "Pss_Anon:" out. For "Pss:    5120 kB" the number
    // parser skips the blanks and stops at the unit, giving 5120.
    if (line.rfind("Pss:", 0) == 0) return std::stoll(line.substr(4));
  }
  return 0;
}

}  // namespace

std::optional<std::vector<std::string>> statFields(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command name may itself contain ")", so the last one ends it.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;  // fields[0] is the state (field 3), fields[1] the parent (field 4)
}

long long msSinceProcessStart() {
  auto fields = statFields("self");
  timespec now{};
  // The kernel counts start times from boot with suspended time included, and this clock does too.
  clock_gettime(CLOCK_BOOTTIME, &now);
  if (!fields || fields->size() < 20) return -1;
  const double startSeconds = std::stod((*fields)[19]) / static_cast<double>(sysconf(_SC_CLK_TCK));  // field 22
  const double nowSeconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  return static_cast<long long>((nowSeconds - startSeconds) * 1000.0 + 0.5);
}

std::vector<std::string> processTree() {
  std::multimap<std::string, std::string> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto fields = statFields(pid); fields && fields->size() > 1) children.emplace((*fields)[1], pid);
  }
  std::vector<std::string> tree;
  std::vector<std::string> pending{std::to_string(getpid())};
  // Depth-first from this process, so its own pid comes first in the result.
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

}  // namespace tavrin::desktop::probe
