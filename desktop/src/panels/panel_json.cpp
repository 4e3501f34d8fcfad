/*
 * Builds the JSON for panels, import summaries and import states out of the library's and the
 * import job's structs. importStatusJson puts importSummaryJson's object under `summary` once an
 * import is done. Each function only reads its arguments and returns a new value.
 */
#include "panels/panel_json.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;

Json dayOrNull(const std::string& day) { return day.empty() ? Json(nullptr) : Json(day); }

Json typeCounts(const std::vector<importer::TypeCount>& counts) {
  // An explicit array, since a default Json is null: without counts the page gets [] and not null.
  Json list = Json::array();
  // The JSON library makes an object of a list of pairs that each start with a string.
  for (const importer::TypeCount& c : counts) list.push_back({{"type", c.type}, {"count", c.count}});
  return list;
}

// Lists only what `first` holds, so its length must not be used as the number of problems; the
// callers send `count` beside it.
Json problems(const importer::ProblemList& problems) {
  Json list = Json::array();
  for (const importer::ImportProblem& p : problems.first)
    list.push_back({{"file", p.file}, {"line", p.line}, {"entry", p.entry}, {"message", p.message}});
  return list;
}

const char* stateName(ImportState state) {
  switch (state) {
    case ImportState::running: return "running";
    case ImportState::done: return "done";
    case ImportState::failed: return "failed";
    case ImportState::cancelled: return "cancelled";
  }
  // Reached only by a value outside the enum. Without a default case above, a compiler can warn
  // when a new state has no name.
  return "failed";
}

}  // namespace

Json panelEntryJson(const PanelEntry& entry) {
  // The keys stay the same as for a readable store; `error` is the one that tells the two apart.
  if (!entry.info) {
    return {{"id", entry.id},       {"name", nullptr},     {"importedAt", nullptr}, {"patients", nullptr},
            {"resources", nullptr}, {"firstDay", nullptr}, {"lastDay", nullptr},    {"error", entry.error}};
  }
  const importer::PanelInfo& info = *entry.info;
  return {{"id", entry.id},
          {"name", info.name},
          {"importedAt", info.importedAt},
          {"patients", info.patients},
          {"resources", info.resources},
          {"firstDay", dayOrNull(info.firstDay)},
          {"lastDay", dayOrNull(info.lastDay)}};
}

// The problems held as `rejected` go out under the name `skipped`.
Json importSummaryJson(const importer::ImportSummary& summary, const std::vector<std::string>& files) {
  return {{"files", files},
          {"bytes", summary.bytes},
          {"seconds", summary.seconds},
          {"patients", summary.patients},
          {"resources", summary.resources},
          {"stored", typeCounts(summary.stored)},
          {"otherTypes", typeCounts(summary.otherTypes)},
          {"skipped", problems(summary.rejected)},
          {"skippedCount", summary.rejected.count},
          {"warnings", problems(summary.warnings)},
          {"warningCount", summary.warnings.count},
          {"duplicates", problems(summary.duplicates)},
          {"duplicateCount", summary.duplicates.count},
          {"firstDay", dayOrNull(summary.firstDay)},
          {"lastDay", dayOrNull(summary.lastDay)}};
}

Json importStatusJson(const ImportStatus& status) {
  // Progress goes out in every state, so a failed or cancelled import still tells how far it came.
  Json json{{"state", stateName(status.state)},
            {"bytesRead", status.progress.bytesRead},
            {"bytesTotal", status.progress.bytesTotal},
            {"resources", status.progress.resources},
            {"patients", status.progress.patients}};
  if (status.state == ImportState::done) {
    json["panelId"] = status.panelId;
    // The summary is optional even in a done status, so it is tested before it is dereferenced.
    if (status.summary) json["summary"] = importSummaryJson(*status.summary, status.files);
  }
  if (status.state == ImportState::failed) json["error"] = status.error;
  return json;
}

}  // namespace tavrin::desktop
