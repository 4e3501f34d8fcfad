#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tavrin/outreach/outreach_store.h"

namespace tavrin::desktop {

// The outreach log behind the bridge's outreach commands: opened on first
// use (a file that cannot serve leaves it unavailable with the reason, and
// the workbench runs on), arguments checked, rows checked against the seed's
// panel, events stamped with the UTC time of recording.
class OutreachService {
 public:
  explicit OutreachService(std::filesystem::path file);

  struct Reply {
    bool ok = false;
    nlohmann::json value;  // the result, or the error text
  };

  // {seed} → {available, reason?, latest: [event…]}: each row's latest event.
  Reply forPanel(const nlohmann::json& args);
  // {seed, rowId} → {available, reason?, events: [event…]}: newest first.
  Reply forRow(const nlohmann::json& args);
  // {seed, rowId, kind, date?, note?} → the event, once committed.
  Reply record(const nlohmann::json& args);
  // The whole log as CSV (a header, then one record per event in the order
  // recorded), or the reason it cannot be read.
  Reply exportCsv();

 private:
  outreach::OutreachStore& store();
  std::filesystem::path file_;
  std::optional<outreach::OutreachStore> store_;
  std::mutex mutex_;
};

}  // namespace tavrin::desktop
