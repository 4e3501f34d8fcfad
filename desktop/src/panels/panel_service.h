#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "outreach/outreach_service.h"
#include "panels/file_stamp.h"
#include "panels/library_panel.h"
#include "panels/panel_arguments.h"
#include "panels/panel_file.h"
#include "panels/panel_import_job.h"
#include "panels/panel_library.h"
#include "panels/panel_mailing_csv.h"
#include "panels/panel_measures_json.h"
#include "panels/panel_outreach_logs.h"
#include "panels/panel_steps.h"
#include "tavrin/imported/loaded_panels.h"

namespace tavrin::desktop {

// The imported panels behind the bridge's panel commands: the library in the
// application's data folder (prepared when the service starts, and again on
// a later call while it cannot be), the one import that may run at a time,
// the panels read lately with their worklists as of the host's day, and each
// panel's outreach log. Called on one thread at a time (the host's worker);
// the import and `open`'s reading run on threads of their own.
class PanelService {
 public:
  explicit PanelService(std::filesystem::path folder);

  using Reply = PanelReply;  // the result, or the error
  // The host's calendar day: the worklists' as-of day and the day the
  // panels' outreach logs check dates against.
  using Day = std::chrono::year_month_day;

  // {} → {panels: [entry…]} in the order imported.
  Reply list();
  // {panelId, name} → the panel's entry with its new name.
  Reply rename(const nlohmann::json& args);
  // {panelId} → {removed: true, outreachLog: bool}.
  Reply remove(const nlohmann::json& args);

  // Why an import cannot start now (one is running, or the folder cannot
  // serve); nothing when it can.
  std::optional<BridgeError> importRefusal();
  // The chosen files, or the one chosen folder, imported into a new panel:
  // {started: true, importId}.
  Reply startImport(std::vector<std::string> inputs);
  // {importId} → the import's state (see importStatusJson).
  Reply importStatus(const nlohmann::json& args);
  // {importId} → {cancelling: bool}: false when the import has already ended.
  Reply cancelImport(const nlohmann::json& args);

  // An imported panel's commands, each {panelId, …}. Every one but `open`
  // reads the panel now when it is not held (or waits for `open`'s read).
  // {panelId} → {state: "loading"} while the panel is read on a thread of its
  // own, then {state: "ready", asOf, patients, rows}; asked again until ready.
  Reply open(const nlohmann::json& args, Day today);
  Reply rows(const nlohmann::json& args, Day today);      // see panelRows
  Reply roster(const nlohmann::json& args, Day today);    // see panelRoster
  Reply patient(const nlohmann::json& args, Day today);   // see panelPatient
  Reply row(const nlohmann::json& args, Day today);       // see panelRow
  Reply measures(const nlohmann::json& args, Day today);  // see panelMeasures
  // The files an imported panel's commands save, or why there is none.
  PanelFile measureExport(const nlohmann::json& args, Day today);  // see panelMeasureExport
  PanelFile queueCsv(const nlohmann::json& args, Day today);       // see panelQueueCsv
  PanelFile measuresCsv(const nlohmann::json& args, Day today);    // see panelMeasuresCsv
  PanelMailing mailing(const nlohmann::json& args, Day today);     // see panelMailingCsv
  // The own outreach log of the panel the arguments' panelId names, with the
  // panel's key (its name as the log's texts give it), its dates checked
  // against the day and its rows against the panel's worklist; or why there
  // is none. The service lives as long as the panel is not removed.
  struct PanelOutreach {
    OutreachService* service = nullptr;
    outreach::PanelKey panel;
    BridgeError error;
  };
  PanelOutreach outreachLog(const nlohmann::json& args, Day today);

  const PanelLibrary& library() const { return library_; }

 private:
  // Why the library cannot serve (its folder cannot be made), or nothing.
  std::optional<BridgeError> ready();
  // Why the panel an id names cannot be read or changed: an id of the wrong
  // form, a library that cannot serve, no such panel; nothing when it can.
  std::optional<BridgeError> idRefusal(const std::string& id);
  PanelImportJob* jobNamed(const nlohmann::json& args, BridgeError& error);
  // The panel the arguments name as of the day, or why there is none.
  struct Found {
    std::shared_ptr<const LoadedPanel> panel;
    BridgeError error;
  };
  Found loaded(const nlohmann::json& args, Day today);
  template <class Query>
  Reply query(const nlohmann::json& args, Day today, Query answer);
  template <class Make>
  PanelFile file(const nlohmann::json& args, Day today, Make make);
  std::shared_ptr<const OutreachService::RowIds> outreachRows(const std::string& id);
  // The service of the panel's log, its day the one of the call being answered.
  OutreachService& panelLog(const std::string& id, Day today);
  // The steps of the panel's log read on the day; none when it has no log
  // yet. Read again only when the day or the log's files have changed.
  std::shared_ptr<const PanelSteps> steps(const std::string& id, Day today);

  PanelLibrary library_;
  bool prepared_ = false;
  std::string importId_;
  std::unique_ptr<PanelImportJob> job_;
  imported::LoadedPanels loaded_{
      [this](const std::string& id, std::int32_t asOf) { return loadLibraryPanel(library_, id, asOf); }};
  PanelOutreachLogs outreach_{library_};
  Day outreachDay_;  // the day of the outreach call being answered
  // The steps read last: a search asks for the same panel's rows at every keystroke.
  struct HeldSteps {
    std::string id;
    Day day;
    std::array<FileStamp, 2> log;  // the log's file and its write-ahead log when they were read
    std::shared_ptr<const PanelSteps> steps;
  };
  HeldSteps heldSteps_;
};

}  // namespace tavrin::desktop
