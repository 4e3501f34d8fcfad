/*
 * Flattens one measure gap and the patient it points to into a single worklist row of display
 * values.
 */
#include "tavrin/imported/worklist_rows.h"

#include "tavrin/imported/row_text.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::imported {

WorklistRow worklistRow(const record::RecordPanel& panel, const measures::GapRow& row, std::int32_t asOf) {
  // The row must come from this same panel, since patientIndex is a position in its patients.
  const record::PatientRecord& p = panel.patients[row.patientIndex];
  WorklistRow w;
  w.patient = row.patientIndex;
  w.id = gapRowId(p, row.measure);
  w.patientName = displayName(p);
  w.familyName = p.family;
  w.givenName = p.given;
  w.mrn = p.mrn;
  w.sex = std::string(1, p.sex);
  w.age = ageAt(p.birthDate, asOf);
  w.siteCode = measureSiteCode(row.measure);
  w.siteLabel = measureSiteLabel(row.measure);
  w.status = row.status;
  w.riskContext = row.reason;
  w.priorityScore = row.priority;
  // A gap without a due date leaves dueBy at its default.
  if (row.dueBy) w.dueBy = record::dayText(*row.dueBy);
  w.pcpName = p.clinician;
  w.department = p.organization;
  return w;
}

}  // namespace tavrin::imported
