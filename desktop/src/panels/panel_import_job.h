#pragma once
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "panels/panel_library.h"
#include "tavrin/import/panel_import.h"

namespace tavrin::desktop {

enum class ImportState { running, done, failed, cancelled };

// Where an import stands: its progress so far and, once it has ended, its
// panel and summary, or why there is none.
struct ImportStatus {
  ImportState state = ImportState::running;
  importer::ImportProgress progress;
  std::string panelId;                             // done
  std::optional<importer::ImportSummary> summary;  // done
  std::vector<std::string> files;                  // done: the files read, by name
  std::string error;                               // failed: names files, never the folders above them
};

// One import of an export into a new panel of the library, on a thread of
// its own. It writes `<id>.importing`, held locked while it runs, and renames
// it to the panel's store only once the import succeeded; a failure or a
// cancel deletes it, so a panel lands whole or not at all.
class PanelImportJob {
 public:
  PanelImportJob(const PanelLibrary& library, std::string panelId, std::vector<std::string> inputs);
  // Cancels an import still running and waits for its thread to end.
  ~PanelImportJob();
  PanelImportJob(const PanelImportJob&) = delete;
  PanelImportJob& operator=(const PanelImportJob&) = delete;

  ImportStatus status() const;
  // Asks the import to stop at its next progress report; false when it has
  // already ended.
  bool cancel();

 private:
  void run();
  void finish(ImportStatus ended);
  std::string withoutPaths(std::string message) const;

  const std::string panelId_;
  const std::vector<std::string> inputs_;
  const std::filesystem::path importing_;
  const std::filesystem::path store_;
  const std::filesystem::path folder_;
  mutable std::mutex mutex_;
  ImportStatus status_;
  bool ending_ = false;  // the import has returned: a cancel is too late
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};

}  // namespace tavrin::desktop
