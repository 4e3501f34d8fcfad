#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavrin {

// A row's outreach step that is not voided, as the outreach log keeps it.
struct OutreachStep {
  std::string kind;          // "letter_sent", "scheduled", …
  std::string date;          // year-month-day; empty for a kind that takes none
  std::int64_t eventId = 0;  // the log's event id: a later recording has a larger one
  std::string recordedOn;    // the local day it was recorded, year-month-day; may be empty
};

// A row's latest step by row id; an empty function when there is no log.
using LatestOutreachLookup = std::function<std::optional<OutreachStep>(std::string_view rowId)>;

// The two steps of a row that the queue reads.
struct RowSteps {
  std::optional<OutreachStep> latest;   // the newest standing step, a note included
  std::optional<OutreachStep> current;  // the newest standing step that is not a note
};

// The standing outreach steps of a panel's rows, and the day they are read
// on. Without a day no step handles a gap.
class OutreachSteps {
 public:
  std::optional<std::chrono::sys_days> today;

  // Takes one standing step of a row. It becomes the row's latest step when
  // its event id is the largest so far, and its current one when that holds
  // among the row's steps that are not notes: a note records something said
  // and neither handles nor reopens a gap.
  void add(std::string_view rowId, const OutreachStep& step);

  const RowSteps* find(std::string_view rowId) const;
  bool empty() const { return byRow_.empty(); }

  // Each row's latest step, for the mailing list.
  LatestOutreachLookup latestLookup() const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, RowSteps, Hash, std::equal_to<>> byRow_;
};

}  // namespace tavrin
