/*
 * Flattens a gap row and its patient into one struct of plain fields, using the shared row texts
 * for id, name, site and status.
 */
#include "tavrin/imported/row_fields.h"

#include <optional>

#include "tavrin/imported/row_text.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::imported {
namespace {

// A missing day becomes an empty text here, where the detail list would give no value.
std::string dayOrEmpty(const std::optional<std::int32_t>& day) { return day ? record::dayText(*day) : ""; }

}  // namespace

RowFields rowFields(const record::RecordPanel& panel, const measures::GapRow& row) {
  // row.patientIndex must be an index into this same panel, as it is not checked.
  const record::PatientRecord& p = panel.patients[row.patientIndex];
  RowFields f;
  f.id = gapRowId(p, row.measure);
  f.patientId = p.id;
  f.name = displayName(p);
  f.mrn = p.mrn;
  f.sex = std::string(1, p.sex);
  f.site = measureSiteCode(row.measure);
  f.siteLabel = measureSiteLabel(row.measure);
  f.status = statusText(row.status);
  f.lastEvidenceOn = dayOrEmpty(row.lastEvidenceOn);
  f.dueBy = dayOrEmpty(row.dueBy);
  f.reason = row.reason;
  f.evidence = row.evidence;
  f.pcp = p.clinician;
  f.department = p.organization;
  f.age = row.age;
  f.daysOverdue = row.daysOverdue;
  f.priority = row.priority;
  return f;
}

}  // namespace tavrin::imported
