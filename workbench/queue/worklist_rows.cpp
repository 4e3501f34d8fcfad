/*
 * Turns the panel's compact queue rows into worklist rows, counts and mailing data. Counting
 * passes each actionable row's status and handling to a tally. The mailing export keeps actionable
 * rows, adds separate family and given names, and hands the result to the writeMailingCsv overload
 * for worklist rows.
 */
#include "tavrin/queue/worklist_rows.h"

#include <unordered_map>
#include <vector>

#include "tavrin/patients/patient.h"

namespace tavrin {

WorklistRow worklistRow(const QueueRow& row, RiskContext riskContext) {
  WorklistRow w;
  w.patient = static_cast<std::uint32_t>(row.patientIndex);
  w.id = row.id;
  w.patientName = row.patientName();
  w.mrn = row.mrn();
  w.sex = sexText(row.sex);
  w.age = int{row.age};
  w.siteCode = row.siteCode();
  w.siteLabel = row.siteLabel();
  w.status = row.status;
  // Left at its default unless the caller asks for it, as the mailing export does not.
  if (riskContext == RiskContext::composed) w.riskContext = row.riskContext();
  w.priorityScore = int{row.priorityScore};
  // A missing due date becomes empty text.
  w.dueBy = row.dueBy.text().value_or("");
  w.pcpName = row.pcpName();
  w.department = row.department();
  return w;
}

ChoiceCounts choiceCounts(const Panel& panel, const OutreachSteps& steps) {
  ChoiceTally tally;
  for (const QueueRow* row : panel.actionableRows) tally.add(row->status, rowHandling(*row, steps).handling);
  return tally.counts();
}

void writeMailingCsv(std::span<const QueueRow* const> rows, std::chrono::year_month_day asOf,
                     const LatestOutreachLookup& latestOutreach, std::string& out) {
  std::vector<WorklistRow> gaps;
  // The names of a patient, synthesised once for all their rows.
  std::unordered_map<std::int16_t, Patient> named;
  for (const QueueRow* row : rows) {
    // Skipped before the name lookup, so other rows cost no synthesis.
    if (!isActionable(row->status)) continue;
    auto found = named.find(row->patientIndex);
    if (found == named.end())
      found = named.emplace(row->patientIndex, synthesizePatientWithoutChart(row->patientIndex, row->seed)).first;
    // worklistRow fills only patientName; the two name parts are added here.
    WorklistRow& w = gaps.emplace_back(worklistRow(*row, RiskContext::leftOut));
    w.familyName = found->second.familyName;
    w.givenName = found->second.givenName;
  }
  writeMailingCsv(gaps, asOf, latestOutreach, out);
}

}  // namespace tavrin
