#include "outreach/outreach_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "outreach/login_name.h"
#include "tavrin/outreach/outreach_csv.h"
#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/outreach/outreach_json.h"
#include "tavrin/queue/panel_cache.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;
using outreach::OutreachEvent;

// "2026-12-15T09:30:00.123Z"
std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

// A whole seed of the panel range, from a JSON number.
std::optional<std::uint32_t> seedOf(const Json& args) {
  const auto it = args.find("seed");
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double seed = it->get<double>();
  if (!std::isfinite(seed) || seed != std::floor(seed) || seed < 0 || seed > 1e9) return std::nullopt;
  return static_cast<std::uint32_t>(seed);
}

const char* const badSeed = "seed must be a whole number from 0 to 1000000000";

// A text argument: nothing when it is absent or null, or the complaint when
// it is something else.
std::optional<std::string> textArgument(const Json& args, const char* name, std::string& into) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::string(name) + " must be a text";
  into = it->get<std::string>();
  return std::nullopt;
}

// The step's kind, note and date, or the complaint.
std::optional<std::string> stepArguments(const Json& args, outreach::NewOutreachEvent& event) {
  const auto kind = args.find("kind");
  if (kind == args.end() || !kind->is_string()) return "kind must be a text";
  event.kind = kind->get<std::string>();
  if (auto problem = textArgument(args, "note", event.note)) return problem;
  std::string date;
  if (auto problem = textArgument(args, "date", date)) return problem;
  // An empty date field is no date.
  if (!date.empty()) event.date = std::move(date);
  return std::nullopt;
}

Json unavailable(const std::string& reason) { return {{"available", false}, {"reason", reason}}; }

Json eventsJson(const std::vector<OutreachEvent>& events) {
  Json list = Json::array();
  for (const OutreachEvent& e : events) list.push_back(outreach::outreachEventJson<Json>(e));
  return list;
}

}  // namespace

OutreachService::OutreachService(std::filesystem::path file, DayClock today)
    : OutreachService(std::move(file), loginName(), std::move(today)) {}

OutreachService::OutreachService(std::filesystem::path file, std::string recordedBy, DayClock today, PanelRows rows)
    : file_(std::move(file)), recordedBy_(std::move(recordedBy)), today_(std::move(today)), rows_(std::move(rows)) {}

std::shared_ptr<const OutreachService::RowIds> OutreachService::seedPanelRows(std::uint32_t seed) {
  struct Held {
    PanelPtr panel;
    RowIds ids;
  };
  auto held = std::make_shared<Held>();
  held->panel = buildPanel(seed);
  held->ids.reserve(held->panel->allRows.size());
  for (const QueueRow& row : held->panel->allRows) held->ids.insert(row.id);
  return std::shared_ptr<const RowIds>(held, &held->ids);
}

outreach::OutreachStore& OutreachService::store() {
  // A log that could not be opened (locked, the disk full, an I/O error) is
  // tried again, so recording works once the cause is gone.
  if (!store_ || !store_->available()) {
    // A new log is an empty file of mode 0600 (SQLite gives its companions
    // the same); an existing one is left as it is for the log to judge.
    if (const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        fd >= 0)
      ::close(fd);
    store_ = outreach::OutreachStore::open(file_, outreach::OutreachStore::Access::readWrite);
  }
  return *store_;
}

bool OutreachService::neverWritten() const {
  struct stat status;
  return !store_ && ::lstat(file_.c_str(), &status) != 0 && errno == ENOENT;
}

outreach::Stamp OutreachService::stampNow() const { return {utcNow(), today_(), recordedBy_}; }

OutreachService::Reply OutreachService::forPanel(const Json& args) {
  const auto seed = seedOf(args);
  if (!seed) return {false, badSeed};
  std::lock_guard lock(mutex_);
  if (neverWritten()) return {true, {{"available", true}, {"latest", Json::array()}, {"current", Json::array()}}};
  auto& log = store();
  if (!log.available()) return {true, unavailable(log.unavailableReason())};
  const auto steps = log.stepsForPanel(*seed);
  if (!steps.error.empty()) return {true, unavailable(steps.error)};
  return {true, {{"available", true}, {"latest", eventsJson(steps.latest)}, {"current", eventsJson(steps.current)}}};
}

OutreachService::Reply OutreachService::forRow(const Json& args) {
  const auto seed = seedOf(args);
  if (!seed) return {false, badSeed};
  const auto row = args.find("rowId");
  if (row == args.end() || !row->is_string()) return {false, "rowId must be a text"};
  std::lock_guard lock(mutex_);
  if (neverWritten()) return {true, {{"available", true}, {"events", Json::array()}}};
  auto& log = store();
  if (!log.available()) return {true, unavailable(log.unavailableReason())};
  const auto read = log.eventsForRow(*seed, row->get<std::string>());
  if (!read.error.empty()) return {true, unavailable(read.error)};
  return {true, {{"available", true}, {"events", eventsJson(read.events)}}};
}

OutreachService::Reply OutreachService::record(const Json& args) {
  outreach::NewOutreachEvent event;
  const auto seed = args.find("seed");
  if (seed == args.end() || !seed->is_number()) return {false, badSeed};
  event.seed = seed->get<double>();
  if (!args.contains("rowId") || !args["rowId"].is_string()) return {false, "rowId must be a text"};
  event.rowId = args["rowId"].get<std::string>();
  if (auto problem = stepArguments(args, event)) return {false, *problem};

  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {false, "the outreach log is unavailable: " + log.unavailableReason()};
  const outreach::RowExists rowExists = [this](std::uint32_t s, std::string_view rowId) {
    return rows_(s)->contains(rowId);
  };
  auto recorded = log.record(event, stampNow(), rowExists);
  if (!recorded.event) return {false, recorded.error};
  return {true, outreach::outreachEventJson<Json>(*recorded.event)};
}

OutreachService::Reply OutreachService::recordRows(const Json& args) {
  const auto seed = seedOf(args);
  if (!seed) return {false, badSeed};
  const auto ids = args.find("rowIds");
  const char* const notTexts = "rowIds must be a list of texts";
  if (ids == args.end() || !ids->is_array()) return {false, notTexts};
  if (ids->empty()) return {false, "rowIds must name at least one row"};
  outreach::NewOutreachEvent step;
  step.seed = *seed;
  if (auto problem = stepArguments(args, step)) return {false, *problem};

  std::lock_guard lock(mutex_);
  // One look-up table of the panel's row ids for all the rows asked for.
  const std::shared_ptr<const RowIds> rows = rows_(*seed);
  const RowIds& panelRows = *rows;
  if (ids->size() > panelRows.size()) {
    return {false, "rowIds names more rows than the panel of seed " + std::to_string(*seed) + " has (" +
                       std::to_string(panelRows.size()) + ")"};
  }
  std::unordered_set<std::string_view> named;
  std::vector<outreach::NewOutreachEvent> events;
  events.reserve(ids->size());
  for (const Json& id : *ids) {
    if (!id.is_string()) return {false, notTexts};
    const std::string& rowId = id.get_ref<const std::string&>();
    // A text that is no row of the panel is refused with the other checks.
    if (panelRows.contains(rowId) && !named.insert(rowId).second)
      return {false, "rowIds names row '" + rowId + "' more than once"};
    events.push_back(step);
    events.back().rowId = rowId;
  }
  const outreach::RowExists inPanel = [&](std::uint32_t s, std::string_view rowId) {
    return s == *seed && panelRows.contains(rowId);
  };
  auto& log = store();
  if (!log.available()) return {false, "the outreach log is unavailable: " + log.unavailableReason()};
  const auto recorded = log.recordMany(events, stampNow(), inPanel);
  if (!recorded.error.empty()) return {false, recorded.error};
  return {true, {{"recorded", recorded.events.size()}}};
}

OutreachService::Reply OutreachService::voidEntry(const Json& args) {
  const auto seed = seedOf(args);
  if (!seed) return {false, badSeed};
  if (!args.contains("rowId") || !args["rowId"].is_string()) return {false, "rowId must be a text"};
  const auto id = args.find("eventId");
  const double eventId = id != args.end() && id->is_number() ? id->get<double>() : 0;
  if (!std::isfinite(eventId) || eventId != std::floor(eventId) || eventId < 1 || eventId > 9e15)
    return {false, "eventId must be a whole number from 1"};
  std::string reason;
  if (auto problem = textArgument(args, "reason", reason)) return {false, *problem};

  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {false, "the outreach log is unavailable: " + log.unavailableReason()};
  auto voided =
      log.voidEvent(*seed, args["rowId"].get<std::string>(), static_cast<std::int64_t>(eventId), reason, stampNow());
  if (!voided.event) return {false, voided.error};
  return {true, outreach::outreachEventJson<Json>(*voided.event)};
}

OutreachService::Reply OutreachService::exportCsv() {
  std::lock_guard lock(mutex_);
  if (neverWritten()) return {true, outreach::outreachEventsCsv({})};
  auto& log = store();
  if (!log.available()) return {false, "the outreach log is unavailable: " + log.unavailableReason()};
  const auto read = log.events();
  if (!read.error.empty()) return {false, read.error + "; nothing was exported"};
  return {true, outreach::outreachEventsCsv(read.events)};
}

}  // namespace tavrin::desktop
