#pragma once
// One row of a work queue, whichever panel it comes from: a seed's synthetic
// panel or a clinic's imported one. Each panel hands its rows over through a
// small adapter; the queue's CSV, the mailing file and the choices by
// outreach step read only this.
#include <cstdint>
#include <optional>
#include <string>

#include "tavrin/registry/screening_status.h"

namespace tavrin {

struct WorklistRow {
  std::uint32_t patient = 0;  // the patient's index in its panel
  std::string id;             // the row's id, which outreach steps are recorded against
  std::string patientName, familyName, givenName, mrn, sex;
  std::optional<int> age;  // whole years; nothing when the record cannot tell
  std::string siteCode, siteLabel;
  ScreeningStatus status = ScreeningStatus::na;
  std::string riskContext;  // why the row is in the queue, in a line
  int priorityScore = 0;
  std::string dueBy;                // year-month-day; "" when the row has no due day
  std::string pcpName, department;  // the patient's clinician and department
};

}  // namespace tavrin
