#pragma once
// Written by scripts/make-outreach-kinds.py from workbench/registry/data/outreach-kinds.json; do not edit.
// The outreach kinds, which of them take a date and on which side of today,
// the longest note or void reason, the control characters they may not hold
// and the log's texts about them.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrin {

// Where a kind's date must lie, seen from today; none for a kind without a date.
enum class DateBound : std::uint8_t { none, todayOrLater, afterToday, todayOrEarlier };

struct OutreachKindRule {
  std::string_view kind;   // as stored
  std::string_view label;  // as the page shows it
  DateBound bound;
  std::string_view dateLabel;  // the form's label of the date
  std::string_view missing;    // the date is not given
  std::string_view outside;    // the date is on the wrong side of today
};

inline constexpr OutreachKindRule outreachKindRules[] = {
    {"contacted", "Contacted", DateBound::none, {}, {}, {}},
    {"letter_sent", "Letter sent", DateBound::none, {}, {}, {}},
    {"scheduled", "Scheduled", DateBound::todayOrLater, "Appointment date",
     "A scheduled step needs the appointment date.", "The appointment date must be today or later."},
    {"declined", "Declined", DateBound::none, {}, {}, {}},
    {"deferred", "Deferred", DateBound::afterToday, "Deferred until", "A deferral needs the date it lasts until.",
     "The deferral must end after today."},
    {"completed_elsewhere", "Completed elsewhere", DateBound::todayOrEarlier, "Completed on",
     "A completion elsewhere needs the date it was completed.", "The completion date must be today or earlier."},
    {"note", "Note", DateBound::none, {}, {}, {}},
};

// The rule of a kind as stored; none for a text that is no kind.
constexpr const OutreachKindRule* findOutreachKind(std::string_view kind) {
  for (const OutreachKindRule& rule : outreachKindRules)
    if (rule.kind == kind) return &rule;
  return nullptr;
}

// Longest note and longest void reason, in Unicode code points.
inline constexpr std::size_t longestOutreachText = 1000;

// The control characters a note or reason may not hold, as ranges of code points.
struct CodePointRange {
  char32_t first, last;
};
inline constexpr CodePointRange refusedOutreachControls[] = {
    {0x00, 0x08},
    {0x0B, 0x1F},
    {0x7F, 0x9F},
};

// The log's texts; {what} is "note" or "reason", {date} the date as given.
inline constexpr std::string_view outreachText_undatedKind =
    "Only scheduled, deferred and completed-elsewhere steps take a date.";
inline constexpr std::string_view outreachText_dateFormat = "Write the date as YYYY-MM-DD.";
inline constexpr std::string_view outreachText_noSuchDate = "There is no date {date}.";
inline constexpr std::string_view outreachText_tooLong = "The {what} must be at most 1,000 characters.";
inline constexpr std::string_view outreachText_controls =
    "The {what} must not contain control characters other than tab and line break.";
inline constexpr std::string_view outreachText_noReason = "Give the reason for voiding the entry.";
inline constexpr std::string_view outreachText_unknownKind =
    "unknown outreach kind; one of contacted, letter_sent, scheduled, declined, deferred, completed_elsewhere, note";

}  // namespace tavrin
