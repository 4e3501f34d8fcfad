/*
 * Prints an outreach log, alone or joined to the queue. Both writers take the same path: openLog,
 * a query on the store, readWhole, then the chosen format. A failure before the format step puts
 * the reason on err and returns 1 with nothing written to out. The queue writer also indexes the
 * events by row id, so that each row can find its own.
 */
#include "outreach_output.h"

#include <map>
#include <ostream>

#include "panel_json.h"
#include "tavrin/outreach/outreach_csv.h"
#include "tavrin/outreach/outreach_json.h"
#include "tavrin/outreach/outreach_store.h"
#include "tavrin/outreach/outreach_text.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/queue/shown_row_fields.h"
#include "text_output.h"

namespace tavrin {
namespace {

using outreach::OutreachEvent;
using outreach::OutreachStore;

// Begins the message with the log's path and returns the stream, so the caller adds the reason and
// the line end.
std::ostream& complain(const CliCommand& c, std::ostream& err) {
  return err << "tavrin-panel: " << c.outreachDb << ": ";
}

// Opening yields a store even when the log cannot be used; this turns that case into an empty
// optional after printing why, so callers have one thing to test.
std::optional<OutreachStore> openLog(const CliCommand& c, std::ostream& err) {
  auto store = OutreachStore::open(c.outreachDb, OutreachStore::Access::readOnly);
  if (store.available()) return store;
  complain(c, err) << store.unavailableReason() << "\n";
  return std::nullopt;
}

// The events read, or nothing (and the reason on `err`) when the log could
// not be read to the end: a part of the log is never printed as the whole.
std::optional<std::vector<OutreachEvent>> readWhole(const CliCommand& c, OutreachStore::Read read, std::ostream& err) {
  if (read.error.empty()) return std::move(read.events);
  complain(c, err) << read.error << "\n";
  return std::nullopt;
}

// The field's kind decides which accessor is called, so the loops over shownRowFields need to know
// nothing of single columns.
std::string fieldText(const ShownRowField& field, const QueueRow& row) {
  return field.kind == ShownRowField::Kind::integer ? std::to_string(field.integer(row)) : std::string(field.text(row));
}

}  // namespace

int writeOutreach(const CliCommand& c, std::ostream& out, std::ostream& err) {
  auto store = openLog(c, err);
  if (!store) return 1;
  // An empty optional asks for events without a seed filter, which is not the same as asking for
  // seed 0; hence the test of seedGiven.
  const auto events =
      readWhole(c, store->events(c.seedGiven ? std::optional(outreach::seedPanel(c.seed)) : std::nullopt), err);
  if (!events) return 1;
  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (const OutreachEvent& e : *events) array.push_back(outreach::outreachEventJson<Json>(e));
    out << dumpJson(array) << '\n';
  } else if (c.format == OutputFormat::csv) {
    out << outreach::outreachEventsCsv(*events);
  } else {
    // Texts written by people or other programs show their control
    // characters as escapes: one event, one line, nothing for the terminal.
    const auto shown = [](std::string_view text) { return outreach::withVisibleControls(text); };
    std::vector<std::vector<std::string>> cells;
    for (const OutreachEvent& e : *events) {
      // Stands in for an event that was not voided, so the last three cells read from v in both
      // cases. v is a reference, so none must live as long as it does.
      const outreach::OutreachVoid none;
      const outreach::OutreachVoid& v = e.voided ? *e.voided : none;
      cells.push_back({std::to_string(e.id), shown(e.recordedAt), e.panel.seed ? std::to_string(*e.panel.seed) : "",
                       shown(e.rowId), shown(e.kind), shown(e.date.value_or("")), shown(e.note), shown(e.recordedBy),
                       shown(v.at), shown(v.by), shown(v.reason)});
    }
    out << textTable(
        {"ID", "RECORDED", "SEED", "ROW", "KIND", "DATE", "NOTE", "RECORDED BY", "VOIDED", "VOIDED BY", "VOID REASON"},
        cells);
  }
  return 0;
}

int writeQueueWithOutreach(const CliCommand& c, const RowList& rows, std::ostream& out, std::ostream& err) {
  auto store = openLog(c, err);
  if (!store) return 1;
  // Here c.seed is used whether or not it was given, unlike in writeOutreach.
  auto standing = readWhole(c, store->latestForPanel(outreach::seedPanel(c.seed)), err);
  if (!standing) return 1;
  std::map<std::string, OutreachEvent, std::less<>> latest;
  // The pair builds its key before its value, so rowId is copied before the event is moved from.
  // If two events had the same row id, emplace would keep the first.
  for (OutreachEvent& e : *standing) latest.emplace(e.rowId, std::move(e));
  // A given limit holds in every format; without one the table stops at 200 rows and the others
  // take all. The outer min bounds the loops: a limit of 500 over 3 rows gives 3.
  const std::size_t count =
      std::min(c.limit.value_or(c.format == OutputFormat::table ? 200 : rows.size()), rows.size());
  // The pointer leads into latest, which must not change while rows are being written.
  const auto latestOf = [&](const QueueRow& row) -> const OutreachEvent* {
    const auto it = latest.find(row.id);
    return it == latest.end() ? nullptr : &it->second;
  };

  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
      Json row = toJson(*rows[i]);
      const OutreachEvent* e = latestOf(*rows[i]);
      // A row without an event gets null for the whole object; an event without a date gets null
      // for the date alone, so the two cases stay apart.
      row["latestOutreach"] =
          e ? Json{{"kind", e->kind}, {"date", e->date ? Json(*e->date) : Json(nullptr)}, {"recordedAt", e->recordedAt}}
            : Json(nullptr);
      array.push_back(std::move(row));
    }
    out << dumpJson(array) << '\n';
    return 0;
  }
  std::vector<std::string> header;
  // Names here and values below come from the same list in the same order, followed by the two
  // outreach columns. A change to one side must be made to the other, or values land under the
  // wrong name.
  for (const ShownRowField& field : shownRowFields) header.emplace_back(field.name);
  header.insert(header.end(), {"latestOutreachKind", "latestOutreachDate"});
  std::vector<std::vector<std::string>> records;
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<std::string> record;
    for (const ShownRowField& field : shownRowFields) record.push_back(fieldText(field, *rows[i]));
    const OutreachEvent* e = latestOf(*rows[i]);
    record.push_back(e ? e->kind : "");
    record.push_back(e ? e->date.value_or("") : "");
    records.push_back(std::move(record));
  }
  if (c.format == OutputFormat::csv) {
    out << csvRecord(header);
    for (const auto& record : records) out << csvRecord(record);
  } else {
    out << textTable(header, records);
  }
  return 0;
}

}  // namespace tavrin
