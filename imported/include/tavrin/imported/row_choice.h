#pragma once
// Which rows of an imported panel's worklist a choice shows: a search text, a
// status choice and a site choice, as the work queue chooses a seed's rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/measures/gap_row.h"
#include "tavrin/record/patient_record.h"
#include "tavrin/registry/screening_status.h"

namespace tavrin::imported {

struct RowChoice {
  std::string_view search;                 // found as patientMatches finds it; empty finds every patient
  std::string_view status = "actionable";  // a status choice; one by step takes the actionable rows
  std::string_view site = "all";           // "all" or a site code
};

// The texts patientMatches searches, joined once per patient, for a panel
// searched again and again (a search box's every keystroke).
class PatientSearchTexts {
 public:
  explicit PatientSearchTexts(const record::RecordPanel& panel);
  // patientMatches of the panel's patient at `index`.
  bool matches(std::uint32_t index, std::string_view search) const;

 private:
  const record::RecordPanel* panel_;
  std::vector<std::string> texts_;
};

// The rows the choice takes, in the order given. Each patient is searched
// once, in `texts` when given.
std::vector<const measures::GapRow*> chosenRows(const record::RecordPanel& panel,
                                                const std::vector<measures::GapRow>& rows, const RowChoice& choice,
                                                const PatientSearchTexts* texts = nullptr);

}  // namespace tavrin::imported
