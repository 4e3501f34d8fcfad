#pragma once
#include <string_view>

#include "tavrin/queue/panel.h"

namespace tavrin {

// The panel's row of the id ("p-0009-BREAST"), or null when it has none.
const QueueRow* findRow(const Panel& panel, std::string_view id);

}  // namespace tavrin
