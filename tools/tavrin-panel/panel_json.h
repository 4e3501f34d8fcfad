#pragma once
#include <nlohmann/json.hpp>

#include "tavrin/patients/patient.h"
#include "tavrin/queue/panel.h"
#include "tavrin/queue/roster.h"

namespace tavrin {

// JSON with the fields in record order; null where a value may be null,
// left out where a value may be absent.
using Json = nlohmann::ordered_json;

Json toJson(const QueueRow& row);
Json toJson(const Patient& patient);
Json toJson(const RosterEntry& entry);
Json statsJson(const StatusCounts& stats);
Json panelJson(const Panel& panel);

// Compact text, one line, UTF-8 as is.
std::string dumpJson(const Json& value);

}  // namespace tavrin
