#pragma once
// The care a patient's chart holds beyond the panel's rows, as the screening
// measures read it: the visits that qualify them (through the panel's year),
// tests done outside the worklist, and the reasons to leave a patient out
// (hospice, palliative care, a bilateral mastectomy, a hysterectomy, frailty
// with advanced illness or a dementia medication), each for a fixed few.
#include <chrono>
#include <cstdint>
#include <optional>

#include "fhir_resources.h"

namespace tavrin::synthetic_fhir {

struct CarePatient {
  std::uint32_t key = 0;  // the patient's number mixed with the seed: every choice is drawn from it
  char sex = 'M';
  std::chrono::year_month_day birth;
  // The screening rows the panel has for the patient: their tests stay the
  // last ones of their kind.
  bool breastRow = false;
  bool colorectalRow = false;
  bool cervicalRow = false;
  std::optional<std::chrono::sys_days> cervicalTestDay;  // the cervical row's last completed date
};

void writeCareHistory(ResourceWriter& w, const CarePatient& p);

}  // namespace tavrin::synthetic_fhir
