#pragma once
#include <iosfwd>

#include "tavrin/queue/queue_filter.h"
#include "tavrin/worklist/outreach_steps.h"

namespace tavrin {

// `queue --format mailing-csv`: the mailing list of the chosen rows in their
// order, as the workbench exports it, with each patient's latest step among
// the steps read from --outreach-db (none without it).
void writeMailing(const RowList& rows, const OutreachSteps& steps, std::ostream& out);

}  // namespace tavrin
