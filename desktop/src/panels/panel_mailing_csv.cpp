#include "panels/panel_mailing_csv.h"

#include <chrono>
#include <optional>

#include "panels/panel_row_choice.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/queue/mailing_csv.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::desktop {
namespace {

MailingRow mailingRow(const LoadedPanel& panel, const measures::GapRow& row, const OutreachSteps& steps) {
  const record::PatientRecord& p = panel.record().patients[row.patientIndex];
  MailingRow m;
  m.patient = row.patientIndex;
  m.familyName = p.family;
  m.givenName = p.given;
  m.mrn = p.mrn;
  if (const std::optional<int> age = imported::ageAt(p.birthDate, panel.asOf)) m.age = std::to_string(*age);
  m.sex = std::string(1, p.sex);
  m.clinician = p.clinician;
  m.department = p.organization;
  m.siteLabel = imported::measureSiteLabel(row.measure);
  m.actionable = isActionable(row.status);
  if (row.nextDueDay) m.dueBy = record::dayText(*row.nextDueDay);
  if (const RowSteps* found = steps.find(panel.rowId(row))) m.latestStep = found->latest;
  return m;
}

}  // namespace

PanelMailing panelMailingCsv(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps) {
  PanelMailing made;
  const ChosenRows chosen = chooseRows(panel, args, steps);
  made.file.error = chosen.error;
  if (made.file.error.empty() && !steps.unreadable.empty())
    made.file.error = "the outreach log is unavailable: " + steps.unreadable;
  if (!made.file.error.empty()) return made;

  std::vector<MailingRow> rows;
  for (const measures::GapRow* row : chosen.rows) {
    if (!isActionable(row->status)) continue;
    rows.push_back(mailingRow(panel, *row, steps.steps));
    made.rowIds.push_back(panel.rowId(*row));
  }
  const std::chrono::year_month_day asOf{std::chrono::sys_days{std::chrono::days{panel.asOf}}};
  made.patients = writeMailingCsv(rows, asOf, made.file.bytes);
  made.file.suggestedName =
      "tavrin-mailing-imported-" + chosen.status + "-" + chosen.site + "-" + record::dayText(panel.asOf) + ".csv";
  return made;
}

}  // namespace tavrin::desktop
