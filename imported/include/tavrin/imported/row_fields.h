#pragma once
// The fields of an imported panel's row as the command-line tool and the
// desktop host hand them out: texts, with an empty text where there is none.
#include <string>

#include "tavrin/measures/gap_row.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::imported {

struct RowFields {
  std::string id;  // gapRowId
  std::string patientId, name, mrn, sex;
  std::string site, siteLabel;
  std::string status;
  std::string lastEvidenceOn, dueBy;  // YYYY-MM-DD
  std::string reason, evidence;
  std::string pcp, department;
  int age = 0;  // the row's: whole years at the as-of day, the least an imprecise birth date allows
  int daysOverdue = 0;
  int priority = 0;
};

RowFields rowFields(const record::RecordPanel& panel, const measures::GapRow& row);

}  // namespace tavrin::imported
