#include "tavrin/outreach/outreach_event.h"

#include <algorithm>

#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/outreach/outreach_text.h"

namespace tavrin::outreach {
namespace {

// Where a kind's date must lie, seen from today.
enum class Bound { todayOrLater, afterToday, todayOrEarlier };

struct DatedKind {
  std::string_view kind;
  std::string_view missing;  // the date is not given
  Bound bound;
  std::string_view outside;  // the date is on the wrong side of today
};

constexpr DatedKind datedKinds[] = {
    {"scheduled", "A scheduled step needs the appointment date.", Bound::todayOrLater,
     "The appointment date must be today or later."},
    {"deferred", "A deferral needs the date it lasts until.", Bound::afterToday, "The deferral must end after today."},
    {"completed_elsewhere", "A completion elsewhere needs the date it was completed.", Bound::todayOrEarlier,
     "The completion date must be today or earlier."},
};

const DatedKind* datedKind(std::string_view kind) {
  const auto it =
      std::find_if(std::begin(datedKinds), std::end(datedKinds), [&](const DatedKind& d) { return d.kind == kind; });
  return it == std::end(datedKinds) ? nullptr : it;
}

bool within(std::chrono::year_month_day day, Bound bound, std::chrono::year_month_day today) {
  switch (bound) {
    case Bound::todayOrLater: return day >= today;
    case Bound::afterToday: return day > today;
    case Bound::todayOrEarlier: return day <= today;
  }
  return false;
}

std::optional<std::string> dateProblem(const NewOutreachEvent& event, std::chrono::year_month_day today) {
  const DatedKind* dated = datedKind(event.kind);
  if (!dated) {
    if (event.date) return "Only scheduled, deferred and completed-elsewhere steps take a date.";
    return std::nullopt;
  }
  if (!event.date) return std::string(dated->missing);
  const WrittenDate written = readDate(*event.date);
  if (!written.wellFormed) return "Write the date as YYYY-MM-DD.";
  if (!written.day) return "There is no date " + *event.date + ".";
  if (!within(*written.day, dated->bound, today)) return std::string(dated->outside);
  return std::nullopt;
}

// Notes and reasons for a void: UTF-8 of at most 1,000 code points, with no
// control character but tab and line feed (nothing that would end a line or
// move a terminal's cursor where the text is shown).
std::optional<std::string> freeTextProblem(std::string_view text, std::string_view what, std::size_t longest) {
  const auto length = codePoints(text);
  if (!length) return "the " + std::string(what) + " must be valid UTF-8 text";
  const std::string the = "The " + std::string(what);
  if (*length > longest) return the + " must be at most 1,000 characters.";
  if (holdsRefusedControl(text)) return the + " must not contain control characters other than tab and line break.";
  return std::nullopt;
}

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

}  // namespace

bool kindTakesDate(std::string_view kind) { return datedKind(kind) != nullptr; }

std::optional<std::string> outreachEventProblem(const NewOutreachEvent& event, std::chrono::year_month_day today,
                                                const RowExists& rowExists) {
  if (std::find(std::begin(outreachKinds), std::end(outreachKinds), event.kind) == std::end(outreachKinds)) {
    return "unknown outreach kind; one of contacted, letter_sent, scheduled, declined, deferred, "
           "completed_elsewhere, note";
  }
  if (auto problem = dateProblem(event, today)) return problem;
  if (auto problem = freeTextProblem(event.note, "note", longestNote)) return problem;
  // Row ids are short ASCII: "p-0042-BREAST", or an imported patient's FHIR
  // id (at most 64 characters) and its site ("-CERVICAL"). Anything else is
  // not repeated: the panel alone is named.
  constexpr std::size_t longestRowId = 64 + 9;
  if (event.rowId.size() > longestRowId || !codePoints(event.rowId)) return panelPhrase(event.panel) + " has no such row";
  if (!rowExists(event.panel, event.rowId)) return panelPhrase(event.panel) + " has no row '" + event.rowId + "'";
  return std::nullopt;
}

std::optional<std::string> voidReasonProblem(std::string_view reason) {
  if (isBlank(reason)) return "Give the reason for voiding the entry.";
  return freeTextProblem(reason, "reason", longestReason);
}

}  // namespace tavrin::outreach
