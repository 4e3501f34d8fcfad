#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::desktop {

// Why an export may not be saved at `destination`, or nothing when it may: a
// file in the folder that holds the outreach log, or in a folder below it, is
// refused, so that no save replaces the log, its write-ahead log or shared
// memory, or anything of the web view's beside them. The folders are compared
// as the system resolves them (symbolic links followed, ".." taken after
// them), not as the path is spelt, and as folders, so that another mount of
// the data folder is recognised too.
std::optional<std::string> saveDestinationProblem(const std::filesystem::path& destination,
                                                  const std::filesystem::path& logFile);

}  // namespace tavrin::desktop
