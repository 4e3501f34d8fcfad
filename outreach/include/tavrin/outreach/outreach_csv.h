#pragma once
#include <span>
#include <string>

#include "tavrin/outreach/outreach_event.h"

namespace tavrin::outreach {

// Outreach events as CSV, with the queue's CSV rules: a header, then one
// record per event in the order given (who recorded it and its void, if it
// has one, at the end), every record ending in CRLF. The seed is empty for an
// imported panel's event.
std::string outreachEventsCsv(std::span<const OutreachEvent> events);

}  // namespace tavrin::outreach
