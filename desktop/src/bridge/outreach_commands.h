#pragma once
// The outreach commands' JSON: the arguments read into the log's records, and
// its records written as the page reads them. outreach_* name a synthetic
// panel by its seed; panel_outreach_* name an imported panel by its panelId,
// which the panel service has turned into the panel's key and log.
#include <nlohmann/json.hpp>

#include "bridge/command_router.h"
#include "outreach/outreach_service.h"
#include "tavrin/outreach/panel_key.h"

namespace tavrin::desktop {

enum class OutreachCommand {
  forPanel,    // {} → {available, reason?, latest: [event…], current: [event…]}
  forRow,      // {rowId} → {available, reason?, events: [event…]}: newest first
  record,      // {rowId, kind, date?, note?} → the event
  recordRows,  // {rowIds: [text…], kind, date?, note?} → {recorded: N}
  voidEntry,   // {rowId, eventId, reason} → the event with its void
};

// The command on the panel's entries of the log, with the arguments beside
// the one naming the panel.
BridgeReply outreachCommand(OutreachService& log, const outreach::PanelKey& panel, OutreachCommand command,
                            const nlohmann::json& args);

// The command on the panel of the arguments' seed.
BridgeReply seedOutreachCommand(OutreachService& log, OutreachCommand command, const nlohmann::json& args);

// {} → the whole log as CSV, or the reason it cannot be read.
BridgeReply outreachCsv(OutreachService& log);

}  // namespace tavrin::desktop
