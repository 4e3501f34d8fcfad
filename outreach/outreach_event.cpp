#include "tavrin/outreach/outreach_event.h"

#include <algorithm>
#include <utility>

#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/outreach/outreach_text.h"
#include "tavrin/registry/limits.h"
#include "tavrin/registry/outreach_kinds.h"

namespace tavrin::outreach {
namespace {

bool within(std::chrono::year_month_day day, DateBound bound, std::chrono::year_month_day today) {
  switch (bound) {
    case DateBound::none: return false;
    case DateBound::todayOrLater: return day >= today;
    case DateBound::afterToday: return day > today;
    case DateBound::todayOrEarlier: return day <= today;
  }
  return false;
}

// The rule of a kind that takes a date; none for another kind or text.
const OutreachKindRule* datedKind(std::string_view kind) {
  const OutreachKindRule* rule = findOutreachKind(kind);
  return rule && rule->bound != DateBound::none ? rule : nullptr;
}

// The text with each {name} replaced by its value.
std::string filled(std::string_view text, std::string_view name, std::string_view value) {
  std::string out(text);
  const std::string placeholder = "{" + std::string(name) + "}";
  for (std::size_t at = 0; (at = out.find(placeholder, at)) != std::string::npos; at += value.size())
    out.replace(at, placeholder.size(), value);
  return out;
}

OutreachProblem argumentProblem(std::string_view field, std::string message) {
  return {OutreachFault::argument, std::string(field), std::move(message)};
}

std::optional<OutreachProblem> dateProblem(const NewOutreachEvent& event, std::chrono::year_month_day today) {
  const auto problem = [](std::string message) { return argumentProblem("date", std::move(message)); };
  const OutreachKindRule* dated = datedKind(event.kind);
  if (!dated) {
    if (event.date) return problem(std::string(outreachText_undatedKind));
    return std::nullopt;
  }
  if (!event.date) return problem(std::string(dated->missing));
  const WrittenDate written = readDate(*event.date);
  if (!written.wellFormed) return problem(std::string(outreachText_dateFormat));
  if (!written.day) return problem(filled(outreachText_noSuchDate, "date", *event.date));
  if (!within(*written.day, dated->bound, today)) return problem(std::string(dated->outside));
  return std::nullopt;
}

// Notes and reasons for a void: UTF-8 of at most longestOutreachText code
// points, with no control character but tab and line feed (nothing that would
// end a line or move a terminal's cursor where the text is shown).
// `what` names the field.
std::optional<OutreachProblem> freeTextProblem(std::string_view text, std::string_view what) {
  const auto length = codePoints(text);
  if (!length) return argumentProblem(what, "the " + std::string(what) + " must be valid UTF-8 text");
  if (*length > longestOutreachText) return argumentProblem(what, filled(outreachText_tooLong, "what", what));
  if (holdsRefusedControl(text)) return argumentProblem(what, filled(outreachText_controls, "what", what));
  return std::nullopt;
}

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

}  // namespace

bool kindTakesDate(std::string_view kind) { return datedKind(kind) != nullptr; }

std::optional<OutreachProblem> outreachEventProblem(const NewOutreachEvent& event, std::chrono::year_month_day today,
                                                    const RowExists& rowExists) {
  if (!findOutreachKind(event.kind)) return argumentProblem("kind", std::string(outreachText_unknownKind));
  if (auto problem = dateProblem(event, today)) return problem;
  if (auto problem = freeTextProblem(event.note, "note")) return problem;
  // Row ids are short ASCII: "p-0042-BREAST", or an imported patient's FHIR
  // id (at most 64 characters) and its site ("-CERVICAL"). Anything else is
  // not repeated: the panel alone is named.
  constexpr std::size_t longestRowId = limits::rowIdLength;
  if (event.rowId.size() > longestRowId || !codePoints(event.rowId))
    return OutreachProblem{OutreachFault::notFound, "rowId", panelPhrase(event.panel) + " has no such row"};
  if (!rowExists(event.panel, event.rowId))
    return OutreachProblem{OutreachFault::notFound, "rowId",
                           panelPhrase(event.panel) + " has no row '" + event.rowId + "'"};
  return std::nullopt;
}

std::optional<OutreachProblem> voidReasonProblem(std::string_view reason) {
  if (isBlank(reason)) return argumentProblem("reason", std::string(outreachText_noReason));
  return freeTextProblem(reason, "reason");
}

}  // namespace tavrin::outreach
