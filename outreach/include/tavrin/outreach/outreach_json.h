#pragma once
#include <nlohmann/json.hpp>

#include "tavrin/outreach/outreach_event.h"

namespace tavrin::outreach {

// One event as the host's bridge and the command-line tool write it; `Json`
// is nlohmann::json or nlohmann::ordered_json, whichever the caller writes.
template <class Json>
Json outreachEventJson(const OutreachEvent& e) {
  return {{"id", e.id},
          {"seed", e.seed},
          {"rowId", e.rowId},
          {"kind", e.kind},
          {"date", e.date ? Json(*e.date) : Json(nullptr)},
          {"note", e.note},
          {"recordedAt", e.recordedAt},
          {"recordedBy", e.recordedBy},
          {"voided",
           e.voided ? Json{{"at", e.voided->at}, {"by", e.voided->by}, {"reason", e.voided->reason}} : Json(nullptr)}};
}

}  // namespace tavrin::outreach
