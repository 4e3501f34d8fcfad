#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "panels/panel_import_job.h"
#include "panels/panel_library.h"

namespace tavrin::desktop {

// The imported panels behind the bridge's panel commands: the library in the
// application's data folder (prepared when the service starts, and again on
// a later call while it cannot be) and the one import that may run at a
// time. Called on the window's thread; the import runs on a thread of its own.
class PanelService {
 public:
  explicit PanelService(std::filesystem::path folder);

  struct Reply {
    bool ok = false;
    nlohmann::json value;  // the result, or the error text
  };

  // {} → {panels: [entry…]} in the order imported.
  Reply list();
  // {panelId, name} → the panel's entry with its new name.
  Reply rename(const nlohmann::json& args);
  // {panelId} → {removed: true, outreachLog: bool}.
  Reply remove(const nlohmann::json& args);

  // Why an import cannot start now (one is running, or the folder cannot
  // serve); nothing when it can.
  std::optional<std::string> importRefusal();
  // The chosen files, or the one chosen folder, imported into a new panel:
  // {started: true, importId}.
  Reply startImport(std::vector<std::string> inputs);
  // {importId} → the import's state (see importStatusJson).
  Reply importStatus(const nlohmann::json& args);
  // {importId} → {cancelling: bool}: false when the import has already ended.
  Reply cancelImport(const nlohmann::json& args);

  const PanelLibrary& library() const { return library_; }

 private:
  std::string ready();
  PanelImportJob* jobNamed(const nlohmann::json& args, std::string& error);

  PanelLibrary library_;
  bool prepared_ = false;
  std::string importId_;
  std::unique_ptr<PanelImportJob> job_;
};

}  // namespace tavrin::desktop
