/*
 * Answers the bridge's commands on imported panels. A command on a panel checks the id, gets the
 * panel from loaded_ as of the caller's day, and hands it to a free function that builds the reply
 * or file, with the outreach steps where the answer needs them. Between calls the service keeps
 * the loaded panels, the open logs, the last steps read and one import job, and a command that
 * changes a panel must drop what is held of it. Failures come back as a BridgeError in the reply.
 */
#include "panels/panel_service.h"

#include "panels/panel_id.h"
#include "panels/panel_json.h"
#include "panels/panel_measures_csv.h"
#include "panels/panel_name.h"
#include "panels/panel_queries.h"
#include "panels/panel_queue_csv.h"
#include "panels/panel_row_json.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;

std::optional<std::string> textOf(const Json& args, const char* name) { return textArgument(args, name); }

// The month and day go through unsigned first because the calendar types convert to that and only
// when asked.
std::int32_t dayNumberOf(PanelService::Day day) {
  return record::dayNumber(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                           static_cast<int>(static_cast<unsigned>(day.day())));
}

}  // namespace

// A failure here is not reported; prepared_ stays false and the next command that calls ready()
// tries again and returns the error.
PanelService::PanelService(std::filesystem::path folder) : library_(std::move(folder)) { ready(); }

std::optional<BridgeError> PanelService::ready() {
  // Once preparing has succeeded it is not repeated for the life of the service.
  if (prepared_) return std::nullopt;
  std::string error = library_.prepare();
  prepared_ = error.empty();
  if (prepared_) return std::nullopt;
  return BridgeError{ErrorCode::unavailable, "", std::move(error)};
}

std::optional<BridgeError> PanelService::idRefusal(const std::string& id) {
  // The id's form is checked before the library is touched, so malformed text is not used to look
  // for a panel.
  if (auto problem = panelIdProblem(id)) return BridgeError{ErrorCode::badArgument, "panelId", std::move(*problem)};
  if (auto error = ready()) return error;
  if (auto missing = missingPanel(library_, id))
    return BridgeError{ErrorCode::notFound, "panelId", std::move(*missing)};
  return std::nullopt;
}

PanelService::Reply PanelService::list() {
  if (auto error = ready()) return panelRefusal(*error);
  PanelLibrary::Listing listing = library_.list();
  if (!listing.error.empty()) return panelRefusal(ErrorCode::io, "", std::move(listing.error));
  Json panels = Json::array();
  for (const PanelEntry& entry : listing.panels) panels.push_back(panelEntryJson(entry));
  return {true, {{"panels", std::move(panels)}}};
}

PanelService::Reply PanelService::rename(const Json& args) {
  const auto id = textOf(args, "panelId");
  if (!id) return panelRefusal(ErrorCode::badArgument, "panelId", "panelId must be a text");
  const auto name = textOf(args, "name");
  if (!name) return panelRefusal(ErrorCode::badArgument, "name", "name must be a text");
  // The order decides which error is told: a library that cannot serve comes before a badly formed
  // id or name, and a panel that does not exist comes last.
  if (auto error = ready()) return panelRefusal(*error);
  if (auto problem = panelIdProblem(*id)) return panelRefusal(ErrorCode::badArgument, "panelId", std::move(*problem));
  if (auto problem = panelNameProblem(*name)) return panelRefusal(ErrorCode::badArgument, "name", std::move(*problem));
  if (auto refusal = idRefusal(*id)) return panelRefusal(*refusal);
  PanelLibrary::Renamed renamed = library_.rename(*id, *name);
  if (!renamed.panel) return panelRefusal(ErrorCode::io, "", std::move(renamed.error));
  // The held copy was read under the old name, which outreachLog takes from the record; dropping
  // it makes the next command read the panel again.
  loaded_.drop(*id);
  return {true, panelEntryJson(*renamed.panel)};
}

PanelService::Reply PanelService::remove(const Json& args) {
  const auto id = textOf(args, "panelId");
  if (!id) return panelRefusal(ErrorCode::badArgument, "panelId", "panelId must be a text");
  if (auto error = ready()) return panelRefusal(*error);
  if (auto refusal = idRefusal(*id)) return panelRefusal(*refusal);
  // Nothing of the panel stays open while its files go.
  loaded_.drop(*id);
  outreach_.close(*id);
  // The remembered steps are cleared whichever panel they belong to; at worst another panel's log
  // is read once more.
  heldSteps_ = {};
  PanelLibrary::Removed removed = library_.remove(*id);
  if (!removed.removed) return panelRefusal(ErrorCode::io, "", std::move(removed.error));
  return {true, {{"removed", true}, {"outreachLog", removed.outreachLog}}};
}

std::optional<BridgeError> PanelService::importRefusal() {
  // A job that has ended stays in job_ so its outcome can still be asked for; only a running one
  // blocks a new import.
  if (job_ && job_->status().state == ImportState::running)
    return BridgeError{ErrorCode::busy, "", "an import is already running"};
  return ready();
}

PanelService::Reply PanelService::startImport(std::vector<std::string> inputs) {
  if (auto refusal = importRefusal()) return panelRefusal(*refusal);
  if (inputs.empty()) return panelRefusal(ErrorCode::badArgument, "", "no file or folder to import");
  // Both ids are drawn before anything is changed, so a failure here leaves the last import in
  // place and its status still answerable.
  const std::optional<std::string> panelId = library_.newId();
  const std::optional<std::string> importId = drawPanelId();
  if (!panelId || !importId) return panelRefusal(ErrorCode::io, "", "the system's random source cannot be read");
  job_.reset();  // the last import has ended; its thread is joined here
  importId_ = *importId;
  // Nothing held under the new panel's id may be carried into the import.
  loaded_.drop(*panelId);
  outreach_.close(*panelId);
  heldSteps_ = {};
  job_ = std::make_unique<PanelImportJob>(library_, *panelId, std::move(inputs));
  return {true, {{"started", true}, {"importId", importId_}}};
}

// Returns null with `error` set, or a pointer that is good only until the next startImport
// replaces the job.
PanelImportJob* PanelService::jobNamed(const Json& args, BridgeError& error) {
  const auto id = textOf(args, "importId");
  if (!id) {
    error = {ErrorCode::badArgument, "importId", "importId must be a text"};
    return nullptr;
  }
  // Only the latest import can be named: starting another makes the earlier importId unknown.
  if (!job_ || *id != importId_) {
    error = {ErrorCode::notFound, "importId", "importId names no import"};
    return nullptr;
  }
  return job_.get();
}

PanelService::Reply PanelService::importStatus(const Json& args) {
  BridgeError error;
  PanelImportJob* job = jobNamed(args, error);
  if (!job) return panelRefusal(error);
  return {true, importStatusJson(job->status())};
}

PanelService::Reply PanelService::cancelImport(const Json& args) {
  BridgeError error;
  PanelImportJob* job = jobNamed(args, error);
  if (!job) return panelRefusal(error);
  return {true, {{"cancelling", job->cancel()}}};
}

// The shared way in for commands that need the panel itself: exactly one of the panel and the
// error is meaningful, and callers test the panel pointer.
PanelService::Found PanelService::loaded(const Json& args, Day today) {
  const auto id = textOf(args, "panelId");
  if (!id) return {nullptr, {ErrorCode::badArgument, "panelId", "panelId must be a text"}};
  if (auto refusal = idRefusal(*id)) return {nullptr, std::move(*refusal)};
  PanelLoad load = loaded_.get(*id, dayNumberOf(today));
  if (!load.panel) return {nullptr, {ErrorCode::io, "", std::move(load.error)}};
  // The shared pointer keeps the panel alive for the caller even if loaded_ lets go of it
  // meanwhile.
  return {std::move(load.panel), {}};
}

// `answer` may be a plain function or a lambda taking the panel and the arguments. `load` holds
// the panel until the reply is built, so `answer` must not keep the reference.
template <class Query>
PanelService::Reply PanelService::query(const Json& args, Day today, Query answer) {
  Found load = loaded(args, today);
  if (!load.panel) return panelRefusal(load.error);
  return answer(*load.panel, args);
}

PanelService::Reply PanelService::open(const Json& args, Day today) {
  const auto id = textOf(args, "panelId");
  if (!id) return panelRefusal(ErrorCode::badArgument, "panelId", "panelId must be a text");
  if (auto refusal = idRefusal(*id)) return panelRefusal(*refusal);
  // Uses open instead of loaded(), which would read the panel within this call; here the caller is
  // told "loading" and asks again.
  imported::LoadedPanels::Status status = loaded_.open(*id, dayNumberOf(today));
  switch (status.state) {
    case imported::LoadedPanels::State::loading: return {true, {{"state", "loading"}}};
    case imported::LoadedPanels::State::failed: return panelRefusal(ErrorCode::io, "", std::move(status.error));
    case imported::LoadedPanels::State::ready: break;
  }
  return {true,
          {{"state", "ready"},
           {"asOf", record::dayText(status.panel->asOf)},
           {"patients", status.panel->record().patients.size()},
           {"rows", status.panel->rows.size()}}};
}

PanelService::Reply PanelService::rows(const Json& args, Day today) {
  // The steps must be used within this one expression: the pointer steps() returns is a temporary,
  // and steps that could not be read are not held anywhere else.
  return query(args, today,
               [&](const LoadedPanel& panel, const Json& a) { return panelRows(panel, a, *steps(panel.id, today)); });
}
PanelService::Reply PanelService::roster(const Json& args, Day today) { return query(args, today, panelRoster); }
PanelService::Reply PanelService::patient(const Json& args, Day today) {
  return query(args, today, [&](const LoadedPanel& panel, const Json& a) {
    return panelPatient(panel, a, *steps(panel.id, today));
  });
}
PanelService::Reply PanelService::row(const Json& args, Day today) { return query(args, today, panelRow); }
PanelService::Reply PanelService::measures(const Json& args, Day today) { return query(args, today, panelMeasures); }

// The same path as query(), but for commands that give a file, where a refusal is a PanelFile with
// only its error set.
template <class Make>
PanelFile PanelService::file(const Json& args, Day today, Make make) {
  Found load = loaded(args, today);
  if (!load.panel) return {std::move(load.error), {}, {}};
  return make(*load.panel, args);
}

PanelFile PanelService::measureExport(const Json& args, Day today) { return file(args, today, panelMeasureExport); }
PanelFile PanelService::queueCsv(const Json& args, Day today) {
  return file(args, today, [&](const LoadedPanel& panel, const Json& a) {
    return panelQueueCsv(panel, a, *steps(panel.id, today));
  });
}
PanelFile PanelService::measuresCsv(const Json& args, Day today) { return file(args, today, panelMeasuresCsv); }

PanelMailing PanelService::mailing(const Json& args, Day today) {
  Found load = loaded(args, today);
  if (!load.panel) return {{std::move(load.error), {}, {}}, 0, {}};
  // The steps are looked up by the loaded panel's id, once the arguments have proved to name a
  // panel.
  return panelMailingCsv(*load.panel, args, *steps(load.panel->id, today));
}

// The panel's rows as of the day of the call being answered; none when the
// panel cannot be read, so that every row is refused.
std::shared_ptr<const OutreachService::RowIds> PanelService::outreachRows(const std::string& id) {
  // Reads outreachDay_, so it relies on panelLog having set the day before the log's service asks
  // for rows.
  const PanelLoad load = loaded_.get(id, dayNumberOf(outreachDay_));
  if (!load.panel) return std::make_shared<const OutreachService::RowIds>();
  // This pointer aims at the row ids but shares ownership of the whole panel, so the ids are not
  // copied and stay valid for as long as they are held.
  return {load.panel, &load.panel->outreachRows};
}

OutreachService& PanelService::panelLog(const std::string& id, Day today) {
  // Set before the service is fetched. The callbacks read this member instead of capturing
  // `today`, because a service can outlive the call that made it: one made on 3 March and used on
  // 4 March must check against 4 March.
  outreachDay_ = today;
  return outreach_.of(
      id, [this] { return outreachDay_; },
      [this, id](const outreach::PanelKey& panel) {
        // A key for another panel gets an empty set, so this log does not accept that panel's
        // rows.
        return panel.panelId == id ? outreachRows(id) : std::make_shared<const OutreachService::RowIds>();
      });
}

std::shared_ptr<const PanelSteps> PanelService::steps(const std::string& id, Day today) {
  const std::filesystem::path file = library_.outreachLogPath(id);
  // New entries can sit in the write-ahead log while the main file is unchanged, so both are
  // stamped. The stamps are taken before reading: a write that lands during the read makes them
  // differ next time and the log is read again.
  const std::array<FileStamp, 2> log{fileStamp(file), fileStamp(file.string() + "-wal")};
  const HeldSteps& held = heldSteps_;
  // Panel, day and both stamps must all match; the day counts because the steps are read as of it.
  if (held.steps && held.id == id && held.day == today && held.log == log) return held.steps;
  // A fresh object is filled instead of the held one, which earlier callers may still share.
  auto read = std::make_shared<PanelSteps>();
  if (log[0].missing) {
    // A panel nobody has recorded a step for has no log, and none is made here.
    read->steps.today = std::chrono::sys_days{today};
  } else {
    *read = panelStepsOf(panelLog(id, today).forPanel(outreach::importedPanel(id)), today);
  }
  // A log that could not be read is tried again on the next call.
  heldSteps_ = read->unreadable.empty() ? HeldSteps{id, today, log, read} : HeldSteps{};
  // Steps that could not be read are returned too, with the reason in `unreadable`, and the caller
  // decides whether its answer can do without them.
  return read;
}

PanelService::PanelOutreach PanelService::outreachLog(const Json& args, Day today) {
  const auto id = textOf(args, "panelId");
  // The rows an entry names are checked against the panel's worklist, so the
  // panel is read first: a panel that cannot be is named as such.
  Found load = loaded(args, today);
  // Past this point the id is known to be a text, since loaded() refuses arguments without one;
  // `*id` below rests on that.
  if (!load.panel) return {nullptr, {}, std::move(load.error)};
  heldSteps_ = {};  // the command may change the log
  // The pointer is to a service that outreach_ keeps, so it must not be used after remove() has
  // closed this panel's log.
  return {&panelLog(*id, today), outreach::importedPanel(*id, load.panel->record().name), {}};
}

}  // namespace tavrin::desktop
