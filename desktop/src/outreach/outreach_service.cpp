/*
 * Serialises access to one outreach log and turns its failures into answers that carry a reason.
 * Each operation takes the mutex, gets the log through one accessor that opens it or tries again,
 * and checks that it is available before use. Reads of a log that does not exist yet return empty
 * without creating the file. Recording adds a stamp and a callback that tells the log whether a
 * row belongs to the panel.
 */
#include "outreach/outreach_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "outreach/login_name.h"
#include "tavrin/outreach/outreach_csv.h"
#include "tavrin/queue/panel_cache.h"

namespace tavrin::desktop {
namespace {

using outreach::OutreachFault;
using outreach::OutreachStore;
using outreach::PanelKey;

// "2026-12-15T09:30:00.123Z"
std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder of the milliseconds since the epoch: a count ending in 123 prints as .123.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

std::string unavailable(const OutreachStore& log) {
  return "the outreach log is unavailable: " + log.unavailableReason();
}

}  // namespace

OutreachService::OutreachService(std::filesystem::path file, DayClock today)
    : OutreachService(std::move(file), loginName(), std::move(today)) {}

OutreachService::OutreachService(std::filesystem::path file, std::string recordedBy, DayClock today, PanelRows rows,
                                 std::optional<PanelKey> owner)
    : file_(std::move(file)),
      recordedBy_(std::move(recordedBy)),
      today_(std::move(today)),
      rows_(std::move(rows)),
      owner_(std::move(owner)) {}

std::shared_ptr<const OutreachService::RowIds> OutreachService::seedPanelRows(const PanelKey& panel) {
  if (!panel.seed) return std::make_shared<const RowIds>();
  // The ids are views into the panel's rows, so the two are kept together.
  struct Held {
    PanelPtr panel;
    RowIds ids;
  };
  auto held = std::make_shared<Held>();
  held->panel = buildPanel(*panel.seed);
  held->ids.reserve(held->panel->allRows.size());
  for (const QueueRow& row : held->panel->allRows) held->ids.insert(row.id);
  // Points at the ids but shares ownership of the whole holder, so the panel's texts live as long
  // as the caller keeps the pointer.
  return std::shared_ptr<const RowIds>(held, &held->ids);
}

// Call with the mutex held. The returned log may still be unavailable, so callers check it before
// use, and a later call may replace it.
OutreachStore& OutreachService::store() {
  // A log that could not be opened (locked, the disk full, an I/O error) is
  // tried again, so recording works once the cause is gone.
  if (!store_ || !store_->available()) {
    // A new log is an empty file of mode 0600 (SQLite gives its companions
    // the same); an existing one is left as it is for the log to judge.
    if (const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        fd >= 0)
      ::close(fd);
    store_ = OutreachStore::open(file_, OutreachStore::Access::readWrite, owner_);
  }
  return *store_;
}

// Only a missing file counts: another error, such as a folder that cannot be searched, goes on to
// the open so that its reason is reported. Once a log object exists the file is no longer looked
// at.
bool OutreachService::neverWritten() const {
  struct stat status;
  return !store_ && ::lstat(file_.c_str(), &status) != 0 && errno == ENOENT;
}

// The UTC time and the day can differ: 23:30 on 14 December at UTC-5 is stamped 04:30Z on the
// 15th, with the 14th as today.
outreach::Stamp OutreachService::stampNow() const { return {utcNow(), today_(), recordedBy_}; }

OutreachStore::PanelSteps OutreachService::forPanel(const PanelKey& panel) {
  std::lock_guard lock(mutex_);
  if (neverWritten()) return {};
  auto& log = store();
  if (!log.available()) return {{}, {}, log.unavailableReason()};
  return log.stepsForPanel(panel);
}

OutreachStore::Read OutreachService::forRow(const PanelKey& panel, std::string_view rowId) {
  std::lock_guard lock(mutex_);
  if (neverWritten()) return {};
  auto& log = store();
  if (!log.available()) return {{}, log.unavailableReason()};
  return log.eventsForRow(panel, rowId);
}

OutreachStore::Recorded OutreachService::record(const outreach::NewOutreachEvent& event) {
  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {std::nullopt, unavailable(log), OutreachFault::unavailable};
  const outreach::RowExists rowExists = [this](const PanelKey& p, std::string_view rowId) {
    return rows_(p)->contains(rowId);
  };
  return log.record(event, stampNow(), rowExists);
}

OutreachStore::RecordedMany OutreachService::recordRows(const PanelKey& panel, std::span<const std::string> rowIds,
                                                        const outreach::OutreachStep& step) {
  if (rowIds.empty()) return {{}, "rowIds must name at least one row", OutreachFault::argument, "rowIds"};
  // The row source and the day clock run under this lock, which is not recursive, so neither may
  // call back into a method that takes it.
  std::lock_guard lock(mutex_);
  // One look-up table of the panel's row ids for all the rows asked for.
  const std::shared_ptr<const RowIds> rows = rows_(panel);
  const RowIds& panelRows = *rows;
  // A list without repeats cannot be longer than the panel: with three rows, four ids are refused
  // before the loop. A panel without rows refuses any list here.
  if (rowIds.size() > panelRows.size()) {
    return {{},
            "rowIds names more rows than " + outreach::panelPhrase(panel) + " has (" +
                std::to_string(panelRows.size()) + ")",
            OutreachFault::argument,
            "rowIds"};
  }
  std::unordered_set<std::string_view> named;
  std::vector<outreach::NewOutreachEvent> events;
  events.reserve(rowIds.size());
  for (const std::string& rowId : rowIds) {
    // A text that is no row of the panel is refused with the other checks.
    if (panelRows.contains(rowId) && !named.insert(rowId).second)
      return {{}, "rowIds names row '" + rowId + "' more than once", OutreachFault::argument, "rowIds"};
    events.push_back({panel, rowId, step.kind, step.date, step.note});
  }
  // Answers from the one table fetched above, which holds for this panel only, hence the
  // comparison of keys.
  const outreach::RowExists inPanel = [&](const PanelKey& p, std::string_view rowId) {
    return outreach::samePanel(p, panel) && panelRows.contains(rowId);
  };
  // Opened only after the list checks, so a list refused above creates no file.
  auto& log = store();
  if (!log.available()) return {{}, unavailable(log), OutreachFault::unavailable};
  return log.recordMany(events, stampNow(), inPanel);
}

OutreachStore::Recorded OutreachService::voidEntry(const PanelKey& panel, std::string_view rowId, std::int64_t eventId,
                                                   std::string_view reason) {
  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {std::nullopt, unavailable(log), OutreachFault::unavailable};
  return log.voidEvent(panel, rowId, eventId, reason, stampNow());
}

OutreachService::Exported OutreachService::exportCsv() {
  std::lock_guard lock(mutex_);
  // Gives the CSV of no events, without creating a log just to export it.
  if (neverWritten()) return {outreach::outreachEventsCsv({}), {}};
  auto& log = store();
  if (!log.available()) return {{}, unavailable(log), OutreachFault::unavailable};
  const auto read = log.events();
  // A failed read gives no partial CSV; the fault keeps its default, io.
  if (!read.error.empty()) return {{}, read.error + "; nothing was exported"};
  return {outreach::outreachEventsCsv(read.events), {}};
}

}  // namespace tavrin::desktop
