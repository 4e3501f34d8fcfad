#pragma once
#include <array>
#include <string>
#include <string_view>

#include "tavrin/rows/queue_row.h"
#include "tavrin/worklist/outreach_steps.h"

namespace tavrin {

// The fields a shown row has beyond shownRowFields, for the columns the page
// can add: texts, empty where the row has no value. The queue's CSV keeps to
// shownRowFields.
//   dueBy, lastEvidenceOn   the row's dates
//   daysOverdue             days past the due date as of the synthetic panel's
//                           date (0 when not past), as the mailing list counts them
//   pcp, department         the patient's clinician and department
//   latestStep, latestStepDate   the kind and date of the row's latest step
//   handling, handlingDate  what its current step does to the gap (handlingText) and the
//                           step's date; empty for a row that is not actionable
struct ExtraRowField {
  std::string_view name;
  void (*append)(std::string& out, const QueueRow& row, const OutreachSteps& steps);
};

extern const std::array<ExtraRowField, 9> extraRowFields;

}  // namespace tavrin
