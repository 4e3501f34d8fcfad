#pragma once
// Figures about this process that the probe and the start-up floor report
// alike: time since the process started and the memory of its process tree.
#include <optional>
#include <string>
#include <vector>

namespace tavrin::desktop::probe {

// The text of /proc/<pid>/stat after the command name, which may hold spaces.
std::optional<std::vector<std::string>> statFields(const std::string& pid);

// Milliseconds since this process started, by the kernel's start time.
long long msSinceProcessStart();

// This process and every process descended from it (the web engine's
// processes, and the sandbox launcher between them).
std::vector<std::string> processTree();

// Proportional set size of this process and all its descendants, in kB.
long long totalPssKb();

}  // namespace tavrin::desktop::probe
