#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/outreach/outreach_event.h"

struct sqlite3;

namespace tavrin::outreach {

// The schema version this program writes; older files are migrated on open.
inline constexpr int outreachSchemaVersion = 1;

// The outreach log: one SQLite file with an append-only table of events.
// Opening never fails outright: a file that cannot serve as the log (locked,
// read-only, damaged, from a newer version, not a database) leaves the store
// unavailable with the reason, and the file untouched.
class OutreachStore {
 public:
  enum class Access { readWrite, readOnly };

  static OutreachStore open(const std::filesystem::path& path, Access access);
  OutreachStore(OutreachStore&&) noexcept;
  OutreachStore& operator=(OutreachStore&&) noexcept;
  ~OutreachStore();

  bool available() const { return db_ != nullptr; }
  const std::string& unavailableReason() const { return reason_; }

  // Checks an event and appends it, stamped with the UTC time given. The
  // event is returned only once its transaction has committed (write-ahead
  // log with full synchronisation); otherwise the reason, and nothing is
  // written.
  struct Recorded {
    std::optional<OutreachEvent> event;
    std::string error;
  };
  Recorded record(const NewOutreachEvent& event, std::string_view recordedAt, const RowExists& rowExists);

  // A row's events, newest first.
  std::vector<OutreachEvent> eventsForRow(std::uint32_t seed, std::string_view rowId) const;
  // The latest event of every row of a panel that has one, in row id order.
  std::vector<OutreachEvent> latestForPanel(std::uint32_t seed) const;
  // Every event, or those of one seed, in the order recorded.
  std::vector<OutreachEvent> events(std::optional<std::uint32_t> seed = std::nullopt) const;

 private:
  OutreachStore() = default;
  sqlite3* db_ = nullptr;
  std::string reason_;
};

}  // namespace tavrin::outreach
