#include "mailing_output.h"

#include <ostream>

#include "tavrin/queue/mailing_csv.h"

namespace tavrin {

void writeMailing(const RowList& rows, const OutreachSteps& steps, std::ostream& out) {
  std::string csv;
  writeMailingCsv(rows, syntheticPanelDate, steps.latestLookup(), csv);
  out << csv;
}

}  // namespace tavrin
