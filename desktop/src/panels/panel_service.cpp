#include "panels/panel_service.h"

#include "panels/panel_id.h"
#include "panels/panel_json.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;

// A text argument, or nothing when it is missing or not a text.
std::optional<std::string> textOf(const Json& args, const char* name) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

PanelService::PanelService(std::filesystem::path folder) : library_(std::move(folder)) { ready(); }

std::string PanelService::ready() {
  if (prepared_) return {};
  std::string error = library_.prepare();
  prepared_ = error.empty();
  return error;
}

PanelService::Reply PanelService::list() {
  if (std::string error = ready(); !error.empty()) return {false, std::move(error)};
  PanelLibrary::Listing listing = library_.list();
  if (!listing.error.empty()) return {false, std::move(listing.error)};
  Json panels = Json::array();
  for (const PanelEntry& entry : listing.panels) panels.push_back(panelEntryJson(entry));
  return {true, {{"panels", std::move(panels)}}};
}

PanelService::Reply PanelService::rename(const Json& args) {
  const auto id = textOf(args, "panelId");
  if (!id) return {false, "panelId must be a text"};
  const auto name = textOf(args, "name");
  if (!name) return {false, "name must be a text"};
  if (std::string error = ready(); !error.empty()) return {false, std::move(error)};
  PanelLibrary::Renamed renamed = library_.rename(*id, *name);
  if (!renamed.panel) return {false, std::move(renamed.error)};
  return {true, panelEntryJson(*renamed.panel)};
}

PanelService::Reply PanelService::remove(const Json& args) {
  const auto id = textOf(args, "panelId");
  if (!id) return {false, "panelId must be a text"};
  if (std::string error = ready(); !error.empty()) return {false, std::move(error)};
  PanelLibrary::Removed removed = library_.remove(*id);
  if (!removed.removed) return {false, std::move(removed.error)};
  return {true, {{"removed", true}, {"outreachLog", removed.outreachLog}}};
}

std::optional<std::string> PanelService::importRefusal() {
  if (job_ && job_->status().state == ImportState::running) return "an import is already running";
  if (std::string error = ready(); !error.empty()) return error;
  return std::nullopt;
}

PanelService::Reply PanelService::startImport(std::vector<std::string> inputs) {
  if (auto refusal = importRefusal()) return {false, std::move(*refusal)};
  if (inputs.empty()) return {false, "no file or folder to import"};
  const std::optional<std::string> panelId = library_.newId();
  const std::optional<std::string> importId = drawPanelId();
  if (!panelId || !importId) return {false, "the system's random source cannot be read"};
  job_.reset();  // the last import has ended; its thread is joined here
  importId_ = *importId;
  job_ = std::make_unique<PanelImportJob>(library_, *panelId, std::move(inputs));
  return {true, {{"started", true}, {"importId", importId_}}};
}

PanelImportJob* PanelService::jobNamed(const Json& args, std::string& error) {
  const auto id = textOf(args, "importId");
  if (!id) {
    error = "importId must be a text";
    return nullptr;
  }
  if (!job_ || *id != importId_) {
    error = "importId names no import";
    return nullptr;
  }
  return job_.get();
}

PanelService::Reply PanelService::importStatus(const Json& args) {
  std::string error;
  PanelImportJob* job = jobNamed(args, error);
  if (!job) return {false, std::move(error)};
  return {true, importStatusJson(job->status())};
}

PanelService::Reply PanelService::cancelImport(const Json& args) {
  std::string error;
  PanelImportJob* job = jobNamed(args, error);
  if (!job) return {false, std::move(error)};
  return {true, {{"cancelling", job->cancel()}}};
}

}  // namespace tavrin::desktop
