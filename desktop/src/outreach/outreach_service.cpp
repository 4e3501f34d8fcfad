#include "outreach/outreach_service.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "tavrin/outreach/outreach_csv.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/row_lookup.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;
using outreach::OutreachEvent;

Json eventJson(const OutreachEvent& e) {
  return {{"id", e.id},
          {"seed", e.seed},
          {"rowId", e.rowId},
          {"kind", e.kind},
          {"date", e.date ? Json(*e.date) : Json(nullptr)},
          {"note", e.note},
          {"recordedAt", e.recordedAt}};
}

// "2026-12-15T09:30:00.123Z"
std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

bool rowExists(std::uint32_t seed, std::string_view rowId) { return findRow(*buildPanel(seed), rowId) != nullptr; }

// A whole seed of the panel range, from a JSON number.
std::optional<std::uint32_t> seedOf(const Json& args) {
  const auto it = args.find("seed");
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double seed = it->get<double>();
  if (!std::isfinite(seed) || seed != std::floor(seed) || seed < 0 || seed > 1e9) return std::nullopt;
  return static_cast<std::uint32_t>(seed);
}

const char* const badSeed = "seed must be a whole number from 0 to 1000000000";

Json unavailable(const outreach::OutreachStore& store) {
  return {{"available", false}, {"reason", store.unavailableReason()}};
}

}  // namespace

OutreachService::OutreachService(std::filesystem::path file) : file_(std::move(file)) {}

outreach::OutreachStore& OutreachService::store() {
  if (!store_) store_ = outreach::OutreachStore::open(file_, outreach::OutreachStore::Access::readWrite);
  return *store_;
}

OutreachService::Reply OutreachService::forPanel(const Json& args) {
  const auto seed = seedOf(args);
  if (!seed) return {false, badSeed};
  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {true, unavailable(log)};
  Json latest = Json::array();
  for (const OutreachEvent& e : log.latestForPanel(*seed)) latest.push_back(eventJson(e));
  return {true, {{"available", true}, {"latest", std::move(latest)}}};
}

OutreachService::Reply OutreachService::forRow(const Json& args) {
  const auto seed = seedOf(args);
  if (!seed) return {false, badSeed};
  const auto row = args.find("rowId");
  if (row == args.end() || !row->is_string()) return {false, "rowId must be a text"};
  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {true, unavailable(log)};
  Json events = Json::array();
  for (const OutreachEvent& e : log.eventsForRow(*seed, row->get<std::string>())) events.push_back(eventJson(e));
  return {true, {{"available", true}, {"events", std::move(events)}}};
}

OutreachService::Reply OutreachService::record(const Json& args) {
  outreach::NewOutreachEvent event;
  const auto seed = args.find("seed");
  if (seed == args.end() || !seed->is_number()) return {false, badSeed};
  event.seed = seed->get<double>();
  const auto text = [&](const char* name, std::string& into, bool required) -> std::optional<std::string> {
    const auto it = args.find(name);
    if (it == args.end() || it->is_null()) {
      if (required) return std::string(name) + " must be a text";
      return std::nullopt;
    }
    if (!it->is_string()) return std::string(name) + " must be a text";
    into = it->get<std::string>();
    return std::nullopt;
  };
  if (auto problem = text("rowId", event.rowId, true)) return {false, *problem};
  if (auto problem = text("kind", event.kind, true)) return {false, *problem};
  if (auto problem = text("note", event.note, false)) return {false, *problem};
  std::string date;
  if (auto problem = text("date", date, false)) return {false, *problem};
  if (args.contains("date") && !args["date"].is_null()) event.date = date;

  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {false, "the outreach log is unavailable: " + log.unavailableReason()};
  auto recorded = log.record(event, utcNow(), rowExists);
  if (!recorded.event) return {false, recorded.error};
  return {true, eventJson(*recorded.event)};
}

OutreachService::Reply OutreachService::exportCsv() {
  std::lock_guard lock(mutex_);
  auto& log = store();
  if (!log.available()) return {false, "the outreach log is unavailable: " + log.unavailableReason()};
  return {true, outreach::outreachEventsCsv(log.events())};
}

}  // namespace tavrin::desktop
