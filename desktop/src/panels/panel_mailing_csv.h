#pragma once
// An imported panel's mailing list, as the seed's queue writes its own.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "panels/library_panel.h"
#include "panels/panel_file.h"
#include "panels/panel_steps.h"

namespace tavrin::desktop {

struct PanelMailing {
  PanelFile file;
  std::size_t patients = 0;         // the file's records
  std::vector<std::string> rowIds;  // the gap rows it lists, in the order of the rows
};

// panel_mailing_export {q?, status?, site?, sort?, population?}: the mailing
// file (writeMailingCsv) of the rows the choice takes (see chooseRows), in
// the order panel_rows gives them: one record per patient with a gap among
// them, the names as the record has them ("" where it has none), ages where
// the birth date tells them, days overdue as of the worklist's day (the
// host's) and each patient's latest step from the panel's outreach log
// (refused when the log cannot be read). The suggested name,
// "tavrin-mailing-imported-<status>-<site>-<YYYY-MM-DD>.csv", holds the
// choice and the worklist's day, never a name or the search text.
PanelMailing panelMailingCsv(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps);

}  // namespace tavrin::desktop
