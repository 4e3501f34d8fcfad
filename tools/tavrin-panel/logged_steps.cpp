/*
 * Reads the events logged for the seed's panel and adds those not voided to an OutreachSteps. An
 * unavailable store and a failed read both return nullopt before any step is added, so callers
 * never get a partial set.
 */
#include "logged_steps.h"

#include <ostream>

#include "tavrin/base/calendar_day.h"
#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/outreach/outreach_store.h"

namespace tavrin {

std::optional<OutreachSteps> readLoggedSteps(const CliCommand& c, std::ostream& err) {
  const auto store = outreach::OutreachStore::open(c.outreachDb, outreach::OutreachStore::Access::readOnly);
  if (!store.available()) {
    err << "tavrin-panel: " << c.outreachDb << ": " << store.unavailableReason() << "\n";
    return std::nullopt;
  }
  const auto read = store.events(outreach::seedPanel(c.seed));
  if (!read.error.empty()) {
    err << "tavrin-panel: " << c.outreachDb << ": " << read.error << "\n";
    return std::nullopt;
  }
  OutreachSteps steps;
  steps.today = c.today.empty() ? std::chrono::sys_days{outreach::localToday()} : parseDay(c.today);
  for (const auto& e : read.events)
    if (!e.voided) {
      // The recording time becomes a local calendar day; when none can be told, the step is kept
      // with an empty text.
      const auto recorded = outreach::localDayOf(e.recordedAt);
      steps.add(e.rowId, {e.kind, e.date.value_or(""), e.id, recorded ? outreach::writeDate(*recorded) : ""});
    }
  return steps;
}

}  // namespace tavrin
