/*
 * Builds the whole mailing CSV in memory, dated by syntheticPanelDate rather than steps.today,
 * then writes it at once.
 */
#include "mailing_output.h"

#include <ostream>

#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/worklist_rows.h"

namespace tavrin {

void writeMailing(const RowList& rows, const OutreachSteps& steps, std::ostream& out) {
  std::string csv;
  writeMailingCsv(rows, syntheticPanelDate, steps.latestLookup(), csv);
  out << csv;
}

}  // namespace tavrin
