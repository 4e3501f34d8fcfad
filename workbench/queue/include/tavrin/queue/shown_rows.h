#pragma once
#include <string_view>

#include "tavrin/queue/panel.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/worklist/outreach_steps.h"
#include "tavrin/worklist/status_choice.h"

namespace tavrin {

// The work queue's rows for a search text, a status choice and a site choice
// ("all" or a site code), in queue order: the actionable rows and those of the
// step choices in priority order, the rows of one status by score alone. The
// step choices read the steps set for the panel; without steps every
// actionable row needs action.
RowList shownRows(const Panel& panel, std::string_view q, std::string_view status, std::string_view site,
                  const OutreachSteps& steps);
RowList shownRows(const Panel& panel, std::string_view q, std::string_view status, std::string_view site);

}  // namespace tavrin
