#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/outreach/outreach_event.h"

struct sqlite3;

namespace tavrin::outreach {

// The schema version this program writes; older files are migrated on open.
inline constexpr int outreachSchemaVersion = 3;

// When, on which local calendar day and by whom an entry is written; the
// caller reads them from the machine.
struct Stamp {
  std::string at;                     // UTC, 2026-12-15T09:30:00.123Z
  std::chrono::year_month_day today;  // the local calendar date, for the date rules
  std::string by;                     // the operating-system login name
};

// The outreach log: one SQLite file of append-only tables, the events and
// their voids. Opening never fails outright: a path or file that cannot serve
// as the log (not a regular file, locked, read-only, damaged, from a newer
// version, another program's database) leaves the store unavailable with the
// reason, and the file untouched. Every entry names its panel: the synthetic
// panels share one log, and each imported panel keeps a log of its own.
class OutreachStore {
 public:
  enum class Access { readWrite, readOnly };

  // `owner`: the imported panel whose own log the file is, whose entries a
  // file of schema version 1 or 2 stored as seed 0; none for the synthetic
  // panels' log, whose older entries keep their seeds.
  static OutreachStore open(const std::filesystem::path& path, Access access,
                            const std::optional<PanelKey>& owner = std::nullopt);
  OutreachStore(OutreachStore&&) noexcept;
  OutreachStore& operator=(OutreachStore&&) noexcept;
  ~OutreachStore();

  bool available() const { return db_ != nullptr; }
  const std::string& unavailableReason() const { return reason_; }

  // An appended entry (an event, or an event with its new void) once its
  // transaction has committed (write-ahead log with full synchronisation);
  // otherwise the reason, and nothing is written.
  // `error` is the problem's text, `fault` and `field` what went wrong and
  // the argument it concerns (see OutreachProblem).
  struct Recorded {
    std::optional<OutreachEvent> event;
    std::string error;
    OutreachFault fault = OutreachFault::io;
    std::string field;
  };
  // Checks an event and appends it with the stamp's time and name.
  Recorded record(const NewOutreachEvent& event, const Stamp& stamp, const RowExists& rowExists);
  // Checks every event and appends them all in one transaction: all of them,
  // in the order given, once it has committed; otherwise none, and the reason
  // (the first event's that cannot be recorded, or the file's).
  struct RecordedMany {
    std::vector<OutreachEvent> events;
    std::string error;
    OutreachFault fault = OutreachFault::io;
    std::string field;
  };
  RecordedMany recordMany(std::span<const NewOutreachEvent> events, const Stamp& stamp, const RowExists& rowExists);
  // Appends the void of a row's event; the event itself stays as recorded.
  Recorded voidEvent(const PanelKey& panel, std::string_view rowId, std::int64_t eventId, std::string_view reason,
                     const Stamp& stamp);

  // Events read from the log, each with its void if it has one. A log that
  // cannot be read to the end (a damaged page, an I/O error) gives no events
  // and the reason, never a part of them.
  struct Read {
    std::vector<OutreachEvent> events;
    std::string error;  // empty when every event was read
  };
  // A row's events, newest first, voided ones included.
  Read eventsForRow(const PanelKey& panel, std::string_view rowId) const;
  // The latest event that is not voided of every row of a panel that has one, in row id order.
  Read latestForPanel(const PanelKey& panel) const;
  // Each row of a panel with a standing event: its latest one, and its latest
  // one that is not a note (a note leaves the row's step as it was), each in
  // row id order. Read in one query, so both come from the same state of the log.
  struct PanelSteps {
    std::vector<OutreachEvent> latest;
    std::vector<OutreachEvent> current;
    std::string error;  // empty when every event was read
  };
  PanelSteps stepsForPanel(const PanelKey& panel) const;
  // Every event, or those of one panel, in the order recorded.
  Read events(const std::optional<PanelKey>& panel = std::nullopt) const;

 private:
  OutreachStore() = default;
  sqlite3* db_ = nullptr;
  std::string reason_;
};

}  // namespace tavrin::outreach
