#include "mailing_output.h"

#include <map>
#include <ostream>

#include "tavrin/outreach/outreach_store.h"
#include "tavrin/queue/mailing_csv.h"

namespace tavrin {

int writeMailing(const CliCommand& c, const RowList& rows, std::ostream& out, std::ostream& err) {
  std::map<std::string, OutreachStep, std::less<>> latest;
  if (!c.outreachDb.empty()) {
    const auto store = outreach::OutreachStore::open(c.outreachDb, outreach::OutreachStore::Access::readOnly);
    if (!store.available()) {
      err << "tavrin-panel: " << c.outreachDb << ": " << store.unavailableReason() << "\n";
      return 1;
    }
    // A log that cannot be read to the end gives no mailing rather than part of one.
    const auto read = store.latestForPanel(c.seed);
    if (!read.error.empty()) {
      err << "tavrin-panel: " << c.outreachDb << ": " << read.error << "\n";
      return 1;
    }
    for (const auto& e : read.events) latest[e.rowId] = {e.kind, e.date.value_or(""), e.id};
  }
  LatestOutreachLookup lookup;
  if (!c.outreachDb.empty())
    lookup = [&](std::string_view rowId) -> std::optional<OutreachStep> {
      const auto it = latest.find(rowId);
      if (it == latest.end()) return std::nullopt;
      return it->second;
    };
  std::string csv;
  writeMailingCsv(rows, syntheticPanelDate, lookup, csv);
  out << csv;
  return 0;
}

}  // namespace tavrin
