#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/outreach/outreach_store.h"

namespace tavrin::desktop {

// An outreach log behind the bridge's outreach commands: opened on first
// use, and again on a later call while it cannot be (a file that cannot serve
// leaves it unavailable with the reason, and the workbench runs on); rows
// checked against the panel the entries belong to, entries stamped with the
// UTC time and the user's login name, and their dates checked against the
// day `today` gives (the local calendar day unless told). Records in, records
// out: the bridge reads the arguments and writes the answers.
class OutreachService {
 public:
  // The calendar day the date rules take as today, asked at each call.
  using DayClock = std::function<std::chrono::year_month_day()>;
  // The ids of a panel's rows; whoever hands them out keeps their texts alive
  // with the pointer.
  using RowIds = std::unordered_set<std::string_view>;
  // The rows of the panel a key names; never null.
  using PanelRows = std::function<std::shared_ptr<const RowIds>(const outreach::PanelKey& panel)>;

  explicit OutreachService(std::filesystem::path file, DayClock today = outreach::localToday);
  // With the name stamped on entries given, in place of the login name, and
  // the rows entries may name, in place of the seeds' panels'. `owner` is the
  // imported panel whose own log the file is (see OutreachStore::open).
  OutreachService(std::filesystem::path file, std::string recordedBy, DayClock today = outreach::localToday,
                  PanelRows rows = seedPanelRows, std::optional<outreach::PanelKey> owner = std::nullopt);

  // The rows of a seed's synthetic panel; none for another key.
  static std::shared_ptr<const RowIds> seedPanelRows(const outreach::PanelKey& panel);

  // Each row's latest event that is not voided, and its latest one that is
  // not voided and not a note (its current step); the error says why the log
  // is unavailable or cannot be read.
  outreach::OutreachStore::PanelSteps forPanel(const outreach::PanelKey& panel);
  // A row's events, newest first, voided ones included.
  outreach::OutreachStore::Read forRow(const outreach::PanelKey& panel, std::string_view rowId);
  // The event, once committed.
  outreach::OutreachStore::Recorded record(const outreach::NewOutreachEvent& event);
  // The same step for each row, checked as `record` checks it, all written
  // in one transaction or none. At least one row, each once, no more than the
  // panel has.
  outreach::OutreachStore::RecordedMany recordRows(const outreach::PanelKey& panel, std::span<const std::string> rowIds,
                                                   const outreach::OutreachStep& step);
  // The event with its void, once committed.
  outreach::OutreachStore::Recorded voidEntry(const outreach::PanelKey& panel, std::string_view rowId,
                                              std::int64_t eventId, std::string_view reason);
  // The whole log as CSV (a header, then one record per event in the order
  // recorded), or the reason it cannot be read.
  struct Exported {
    std::string csv;
    std::string error;
    outreach::OutreachFault fault = outreach::OutreachFault::io;  // with error
  };
  Exported exportCsv();

  // The day the date rules take as today.
  std::chrono::year_month_day today() const { return today_(); }

  // The log's file; nothing may be saved in its folder.
  const std::filesystem::path& file() const { return file_; }

 private:
  // The log, opened for writing: a new file is made owner-only first.
  outreach::OutreachStore& store();
  // No step was ever recorded: there is no file, and reading needs none.
  bool neverWritten() const;
  outreach::Stamp stampNow() const;
  std::filesystem::path file_;
  std::string recordedBy_;
  DayClock today_;
  PanelRows rows_;
  std::optional<outreach::PanelKey> owner_;
  std::optional<outreach::OutreachStore> store_;
  std::mutex mutex_;
};

}  // namespace tavrin::desktop
