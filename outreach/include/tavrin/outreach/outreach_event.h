#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrin::outreach {

// The kinds of outreach step a coordinator records against a row, as stored.
inline constexpr std::string_view outreachKinds[] = {
    "contacted", "letter_sent", "scheduled", "declined", "deferred", "completed_elsewhere", "note",
};

// Kinds whose event may carry a date: the appointment, the end of the deferral.
bool kindTakesDate(std::string_view kind);

// Longest note kept, in Unicode code points.
inline constexpr std::size_t longestNote = 1000;

// One recorded event. Events are appended and never changed; a row's outreach
// state is its latest event.
struct OutreachEvent {
  std::int64_t id = 0;  // order of recording
  std::uint32_t seed = 0;
  std::string rowId;
  std::string kind;
  std::optional<std::string> date;  // year-month-day
  std::string note;
  std::string recordedAt;  // UTC, 2026-12-15T09:30:00.000Z
};

// An event as asked for, before it is checked.
struct NewOutreachEvent {
  double seed = 0;
  std::string rowId;
  std::string kind;
  std::optional<std::string> date;
  std::string note;
};

// Whether a seed's panel has a row of that id.
using RowExists = std::function<bool(std::uint32_t seed, std::string_view rowId)>;

// The reason an event cannot be recorded, or nothing when it can.
std::optional<std::string> outreachEventProblem(const NewOutreachEvent& event, const RowExists& rowExists);

}  // namespace tavrin::outreach
