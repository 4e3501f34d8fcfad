/*
 * Checks that an id names a store of the library and loads it, taking the folder out of a failed
 * load's message.
 */
#include "panels/library_panel.h"

#include <sys/stat.h>

#include <cerrno>

namespace tavrin::desktop {

std::optional<std::string> missingPanel(const PanelLibrary& library, const std::string& id) {
  if (auto problem = panelIdProblem(id)) return problem;
  // Only ENOENT means there is no panel; after another lstat failure the load is still tried and
  // gives its own error.
  if (struct stat status; ::lstat(library.storePath(id).c_str(), &status) != 0 && errno == ENOENT)
    return "there is no panel " + id;
  return std::nullopt;
}

PanelLoad loadLibraryPanel(const PanelLibrary& library, const std::string& id, std::int32_t asOf) {
  if (auto problem = missingPanel(library, id)) return {nullptr, std::move(*problem)};
  PanelLoad load = imported::loadPanel(library.storePath(id).string(), id, asOf);
  if (!load.panel) load.error = library.withoutFolder(std::move(load.error));
  return load;
}

}  // namespace tavrin::desktop
