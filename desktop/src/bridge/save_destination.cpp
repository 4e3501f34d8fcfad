#include "bridge/save_destination.h"

#include <sys/stat.h>

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;

// The folder as the system resolves it, without a closing '/'; a part that
// does not exist yet is taken as written.
fs::path resolved(const fs::path& folder) {
  std::error_code error;
  fs::path path = fs::absolute(folder.empty() ? fs::path(".") : folder, error);
  if (error) path = folder;
  if (fs::path real = fs::weakly_canonical(path, error); !error) path = std::move(real);
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool sameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `folder` or a folder above it is `data`: by name, and by the folder
// itself, which a second mount of the same folder shows under another name.
bool within(const fs::path& folder, const fs::path& data) {
  const std::string name = folder.string(), dataName = data.string();
  if (name == dataName || name.starts_with(dataName == "/" ? dataName : dataName + "/")) return true;
  struct stat dataStatus;
  if (::stat(data.c_str(), &dataStatus) != 0) return false;
  for (fs::path at = folder;; at = at.parent_path()) {
    if (struct stat status; ::stat(at.c_str(), &status) == 0 && sameFolder(status, dataStatus)) return true;
    if (at == at.parent_path()) return false;
  }
}

}  // namespace

std::optional<std::string> saveDestinationProblem(const fs::path& destination, const fs::path& logFile) {
  if (!within(resolved(destination.parent_path()), resolved(logFile.parent_path()))) return std::nullopt;
  return "Choose a folder outside Tavrin Health's data folder; the outreach log lives there.";
}

}  // namespace tavrin::desktop
