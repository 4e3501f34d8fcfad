#pragma once
#include <iosfwd>

#include "cli.h"
#include "tavrin/queue/queue_filter.h"

namespace tavrin {

// `queue --format mailing-csv`: the mailing list of the chosen rows, as the
// workbench exports it; with --outreach-db each patient's latest outreach
// step is read from that log (opened read-only).
int writeMailing(const CliCommand& command, const RowList& rows, std::ostream& out, std::ostream& err);

}  // namespace tavrin
