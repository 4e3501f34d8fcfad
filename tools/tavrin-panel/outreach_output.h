#pragma once
#include <iosfwd>

#include "cli.h"
#include "tavrin/queue/queue_filter.h"

namespace tavrin {

// `outreach --db PATH`: the log's events (of one seed when given) as a
// table, CSV or JSON. The log is opened read-only.
int writeOutreach(const CliCommand& command, std::ostream& out, std::ostream& err);

// `queue --outreach-db PATH`: the queue with each row's latest outreach kind
// and date added.
int writeQueueWithOutreach(const CliCommand& command, const RowList& rows, std::ostream& out, std::ostream& err);

}  // namespace tavrin
