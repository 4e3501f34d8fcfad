#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/outreach/outreach_store.h"

namespace tavrin::desktop {

// The outreach log behind the bridge's outreach commands: opened on first
// use, and again on a later call while it cannot be (a file that cannot serve
// leaves it unavailable with the reason, and the workbench runs on);
// arguments checked, rows checked against the panel the entries belong to
// (the seed's unless told), entries stamped with the UTC time and the user's
// login name, and their dates checked against the day `today` gives (the
// local calendar day unless told).
class OutreachService {
 public:
  // The calendar day the date rules take as today, asked at each call.
  using DayClock = std::function<std::chrono::year_month_day()>;
  // The ids of a panel's rows; whoever hands them out keeps their texts alive
  // with the pointer.
  using RowIds = std::unordered_set<std::string_view>;
  // The rows of the panel an entry's seed names; never null.
  using PanelRows = std::function<std::shared_ptr<const RowIds>(std::uint32_t seed)>;

  explicit OutreachService(std::filesystem::path file, DayClock today = outreach::localToday);
  // With the name stamped on entries given, in place of the login name, and
  // the rows entries may name, in place of the seed's panel's.
  OutreachService(std::filesystem::path file, std::string recordedBy, DayClock today = outreach::localToday,
                  PanelRows rows = seedPanelRows);

  // The rows of the seed's synthetic panel.
  static std::shared_ptr<const RowIds> seedPanelRows(std::uint32_t seed);

  struct Reply {
    bool ok = false;
    nlohmann::json value;  // the result, or the error text
  };

  // {seed} → {available, reason?, latest: [event…], current: [event…]}: each
  // row's latest event that is not voided, and its latest one that is not
  // voided and not a note (its current step).
  Reply forPanel(const nlohmann::json& args);
  // {seed, rowId} → {available, reason?, events: [event…]}: newest first,
  // voided ones included.
  Reply forRow(const nlohmann::json& args);
  // {seed, rowId, kind, date?, note?} → the event, once committed.
  Reply record(const nlohmann::json& args);
  // {seed, rowIds: [text…], kind, date?, note?} → {recorded: N}: the same step
  // for each row, checked as `record` checks it, all written in one
  // transaction or none. At least one row, each once, no more than the panel has.
  Reply recordRows(const nlohmann::json& args);
  // {seed, rowId, eventId, reason} → the event with its void, once committed.
  Reply voidEntry(const nlohmann::json& args);
  // The whole log as CSV (a header, then one record per event in the order
  // recorded), or the reason it cannot be read.
  Reply exportCsv();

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
  std::optional<outreach::OutreachStore> store_;
  std::mutex mutex_;
};

}  // namespace tavrin::desktop
