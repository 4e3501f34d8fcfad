#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/import/panel_store.h"

namespace tavrin::desktop {

// One panel of the library: its id and what its store says, or why the
// store cannot be read.
struct PanelEntry {
  std::string id;
  std::optional<importer::PanelInfo> info;
  std::string error;  // names the store by its file name only
};

// The imported panels kept in one folder (owner-only): one panel store per
// panel, `<id>.tvpa`, beside the panel's own outreach log
// `<id>.outreach.sqlite`. An import writes `<id>.importing` and renames it
// only once whole; such a file left by an import that was killed is not a
// panel and is removed when the library is prepared. A removal renames the
// store to `<id>.removing` before it deletes anything else, so a removal cut
// short is finished when the library is prepared.
class PanelLibrary {
 public:
  explicit PanelLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Creates the folder (mode 0700) when it is missing, makes it owner-only
  // when it is not, and removes the files of imports that did not finish
  // (an import still running in another process keeps its file locked and
  // its files are left) and finishes removals that were cut short. Empty
  // when the folder serves; otherwise why not.
  std::string prepare();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path storePath(std::string_view id) const;
  std::filesystem::path importingPath(std::string_view id) const;
  std::filesystem::path outreachLogPath(std::string_view id) const;

  // Every panel, in the order they were imported (unreadable ones last).
  struct Listing {
    std::vector<PanelEntry> panels;
    std::string error;  // the folder itself cannot be read
  };
  Listing list() const;

  // The panel with its new name (1–200 code points, no control characters).
  struct Renamed {
    std::optional<PanelEntry> panel;
    std::string error;
  };
  Renamed rename(std::string_view id, std::string_view name);

  // Deletes the panel's store and its own outreach log.
  struct Removed {
    bool removed = false;
    bool outreachLog = false;  // the panel had an outreach log, now deleted
    std::string error;
  };
  Removed remove(std::string_view id);

  // A new id that names no panel and no import in the folder.
  std::optional<std::string> newId() const;

  // The message with the library's folder taken out, so it names files only.
  std::string withoutFolder(std::string message) const;

 private:
  PanelEntry entry(std::string_view id) const;
  // Deletes what is left of a panel being removed (its outreach log, the
  // companions, the renamed store); whether it had an outreach log.
  bool finishRemoval(std::string_view id) const;
  std::filesystem::path folder_;
};

// Why a text from the page cannot be a panel id, checked before any path
// is made from it; nothing when it can.
std::optional<std::string> panelIdProblem(std::string_view id);

}  // namespace tavrin::desktop
