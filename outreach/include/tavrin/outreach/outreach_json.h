#pragma once
#include <nlohmann/json.hpp>

#include "tavrin/outreach/outreach_event.h"

namespace tavrin::outreach {

// One event as the host's bridge and the command-line tool write it; `Json`
// is nlohmann::json or nlohmann::ordered_json, whichever the caller writes.
// The panel is named as the bridge's commands name it: a synthetic panel's
// "seed", an imported panel's "panelId".
template <class Json>
Json outreachEventJson(const OutreachEvent& e) {
  Json event = {{"id", e.id}};
  if (e.panel.seed) event["seed"] = *e.panel.seed;
  else event["panelId"] = e.panel.panelId;
  event["rowId"] = e.rowId;
  event["kind"] = e.kind;
  event["date"] = e.date ? Json(*e.date) : Json(nullptr);
  event["note"] = e.note;
  event["recordedAt"] = e.recordedAt;
  event["recordedBy"] = e.recordedBy;
  event["voided"] =
      e.voided ? Json{{"at", e.voided->at}, {"by", e.voided->by}, {"reason", e.voided->reason}} : Json(nullptr);
  return event;
}

}  // namespace tavrin::outreach
