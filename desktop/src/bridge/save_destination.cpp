#include "bridge/save_destination.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;

// The folder as the system resolves it, without a closing '/'; a part that
// does not exist yet is taken as written.
std::string resolved(const fs::path& folder) {
  std::error_code error;
  fs::path path = fs::absolute(folder.empty() ? fs::path(".") : folder, error);
  if (error) path = folder;
  if (fs::path real = fs::weakly_canonical(path, error); !error) path = std::move(real);
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> saveDestinationProblem(const fs::path& destination, const fs::path& logFile) {
  const std::string data = resolved(logFile.parent_path());
  const std::string folder = resolved(destination.parent_path());
  const bool inside = folder == data || folder.starts_with(data == "/" ? data : data + "/");
  if (!inside) return std::nullopt;
  return "Choose a folder outside Tavrin Health's data folder; the outreach log lives there.";
}

}  // namespace tavrin::desktop
