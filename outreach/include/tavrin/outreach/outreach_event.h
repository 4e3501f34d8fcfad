#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/outreach/panel_key.h"

namespace tavrin::outreach {

// The kinds of outreach step a coordinator records against a row, which of
// them take a date and on which side of today (outreachKindRules), and the
// longest note and reason for a void (longestOutreachText) are those of the
// registry's generated table.

// Kinds that take a date, and need it: the appointment (today or later), the
// end of the deferral (after today), the completion elsewhere (today or
// earlier). Every other kind takes none.
bool kindTakesDate(std::string_view kind);

// How an event was voided: a correction appended to the log; the event
// itself stays as recorded.
struct OutreachVoid {
  std::string at;  // UTC, 2026-12-15T09:30:00.000Z
  std::string by;  // the operating-system login name
  std::string reason;
  bool operator==(const OutreachVoid&) const = default;
};

// One recorded event. Events are appended and never changed; a row's outreach
// state is its latest event that is not voided.
struct OutreachEvent {
  std::int64_t id = 0;  // order of recording
  PanelKey panel;
  std::string rowId;
  std::string kind;
  std::optional<std::string> date;  // year-month-day
  std::string note;
  std::string recordedAt;  // UTC, 2026-12-15T09:30:00.000Z
  std::string recordedBy;  // the operating-system login name; empty for events of schema version 1
  std::optional<OutreachVoid> voided;
};

// An event as asked for, before it is checked.
struct NewOutreachEvent {
  PanelKey panel;
  std::string rowId;
  std::string kind;
  std::optional<std::string> date;
  std::string note;
};

// A step as asked for without its row: what several rows are given at once.
struct OutreachStep {
  std::string kind;
  std::optional<std::string> date;
  std::string note;
};

// What went wrong with a step, a void or the log.
enum class OutreachFault { argument, notFound, refused, unavailable, io };

// Why an entry cannot be recorded or voided: what went wrong, the argument it
// concerns ("date", "note", "reason", "rowId", "kind", "eventId"; empty for
// none) and the text shown to the user.
struct OutreachProblem {
  OutreachFault fault = OutreachFault::argument;
  std::string field;
  std::string message;
  bool operator==(const OutreachProblem&) const = default;
};

// Whether a panel has a row of that id.
using RowExists = std::function<bool(const PanelKey& panel, std::string_view rowId)>;

// Why an event cannot be recorded on the local calendar day `today`, or
// nothing when it can.
std::optional<OutreachProblem> outreachEventProblem(const NewOutreachEvent& event, std::chrono::year_month_day today,
                                                    const RowExists& rowExists);

// Why an event cannot be voided with this reason, or nothing.
std::optional<OutreachProblem> voidReasonProblem(std::string_view reason);

}  // namespace tavrin::outreach
