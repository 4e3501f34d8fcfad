/*
 * Holds the table that pairs each extra field's name with a function writing the row's text for
 * it. The functions append to the caller's string without clearing it and add nothing when the row
 * has no value. Dates and names come from the row itself, while the step and handling fields also
 * consult the steps passed in.
 */
#include "tavrin/queue/extra_row_fields.h"

#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/worklist_rows.h"
#include "tavrin/worklist/days_overdue.h"

namespace tavrin {
namespace {

// Null both for a row without steps and for one whose steps have no latest. Otherwise the pointer
// refers into the steps and must not outlive them.
const OutreachStep* latestStep(const QueueRow& row, const OutreachSteps& steps) {
  const RowSteps* found = steps.find(row.id);
  return found && found->latest ? &*found->latest : nullptr;
}

void appendDate(std::string& out, const DateText& date) { out.append(date.text().value_or(std::string_view())); }

void appendDaysOverdue(std::string& out, const QueueRow& row, const OutreachSteps&) {
  const auto due = row.dueBy.text();
  if (!due) return;
  // Counts to the panel's fixed date, not today's: due 2026-05-04 against 2026-05-14 appends "10".
  if (const auto days = daysOverdue(*due, std::chrono::sys_days{syntheticPanelDate})) out += std::to_string(*days);
}

}  // namespace

const std::array<ExtraRowField, 9> extraRowFields{{
    {"dueBy", [](std::string& out, const QueueRow& r, const OutreachSteps&) { appendDate(out, r.dueBy); }},
    {"lastEvidenceOn",
     [](std::string& out, const QueueRow& r, const OutreachSteps&) { appendDate(out, r.lastEvidenceOn); }},
    {"daysOverdue", appendDaysOverdue},
    {"pcp", [](std::string& out, const QueueRow& r, const OutreachSteps&) { out.append(r.pcpName()); }},
    {"department", [](std::string& out, const QueueRow& r, const OutreachSteps&) { out.append(r.department()); }},
    {"latestStep",
     [](std::string& out, const QueueRow& r, const OutreachSteps& s) {
       if (const OutreachStep* step = latestStep(r, s)) out.append(step->kind);
     }},
    {"latestStepDate",
     [](std::string& out, const QueueRow& r, const OutreachSteps& s) {
       if (const OutreachStep* step = latestStep(r, s)) out.append(step->date);
     }},
    {"handling", [](std::string& out, const QueueRow& r,
                    const OutreachSteps& s) { out.append(handlingText(rowHandling(r, s).handling)); }},
    {"handlingDate",
     [](std::string& out, const QueueRow& r, const OutreachSteps& s) { out.append(rowHandling(r, s).date); }},
}};

}  // namespace tavrin
