#pragma once
// The panels and imports as the bridge hands them to the page.
#include <nlohmann/json.hpp>

#include "panels/panel_import_job.h"
#include "panels/panel_library.h"

namespace tavrin::desktop {

// {id, name, importedAt, patients, resources, firstDay, lastDay, error?}; a
// store that cannot be read has its error and nulls for the rest, a panel
// without dated facts null days.
nlohmann::json panelEntryJson(const PanelEntry& entry);

// {patients, resources, stored: [{type, count}], otherTypes: [{type, count}],
//  skipped: [{file, line, entry, message}], skippedCount, warnings: […],
//  warningCount, duplicates: […], duplicateCount, firstDay, lastDay, files,
//  bytes, seconds}: the problems are the first of each kind, with their counts.
nlohmann::json importSummaryJson(const importer::ImportSummary& summary, const std::vector<std::string>& files);

// {state: "running"|"done"|"failed"|"cancelled", bytesRead, bytesTotal,
//  resources, patients, panelId? and summary? (done), error? (failed)}
nlohmann::json importStatusJson(const ImportStatus& status);

}  // namespace tavrin::desktop
