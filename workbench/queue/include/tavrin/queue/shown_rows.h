#pragma once
#include <string_view>

#include "tavrin/queue/panel.h"
#include "tavrin/queue/queue_filter.h"

namespace tavrin {

// The work queue's rows for a search text, a status choice ("actionable",
// "all" or one status) and a site choice ("all" or a site code).
RowList shownRows(const Panel& panel, std::string_view q, std::string_view status, std::string_view site);

}  // namespace tavrin
