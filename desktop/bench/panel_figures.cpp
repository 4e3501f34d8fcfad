// The host's side of an imported panel's views, timed through the bridge's
// router: an export imported into a fresh library, the panel's first read
// (store and worklist) on its own thread, the work queue's answer to each
// keystroke of a search, the roster's, one row's details and the measures.
// Each answer is timed with its JSON text, as the bridge sends it. Prints
// figures only, never a patient's data.
//
//     tavrin-panel-figures EXPORT_FILE_OR_FOLDER
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bridge/command_router.h"
#include "fake_host_queries.h"
#include "panels/panel_service.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrin::desktop;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timed {
  double ms = 0;
  BridgeReply reply;
  std::size_t bytes = 0;
};

class Figures {
 public:
  explicit Figures(const fs::path& folder) : panels_(folder) { host_.panelLibrary = &panels_; }

  // One call and the JSON text of its answer.
  Timed call(std::string_view command, const Json& args) {
    const auto start = Clock::now();
    Timed timed;
    timed.reply =
        handleBridgeCall(command, args, "main", PageOrigin::privateOrigin, config_, host_, [](BridgeReply) {});
    timed.bytes = timed.reply.value.dump(-1, ' ', false, Json::error_handler_t::replace).size();
    timed.ms = msSince(start);
    return timed;
  }
  // The median and the fastest of nine calls (the fastest is the least
  // disturbed by whatever else the machine runs).
  std::pair<double, double> repeated(std::string_view command, const Json& args, std::size_t* bytes = nullptr) {
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
      const Timed timed = call(command, args);
      if (!timed.reply.ok)
        std::fprintf(stderr, "%s refused: %s\n", std::string(command).c_str(), timed.reply.value.dump().c_str());
      if (bytes) *bytes = timed.bytes;
      ms.push_back(timed.ms);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[4], ms[0]};
  }
  PanelService& panels() { return panels_; }
  void setDay(std::chrono::year_month_day day) { host_.day = day; }

 private:
  AppConfig config_;
  testing::FakeHostQueries host_;
  PanelService panels_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavrin-panel-figures EXPORT_FILE_OR_FOLDER\n");
    return 2;
  }
  char pattern[] = "/tmp/tavrin-panel-figures-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path data = pattern;
  int status = 0;
  {
    Figures figures(data / "panels");
    const auto importStart = Clock::now();
    const PanelService::Reply started = figures.panels().startImport({argv[1]});
    if (!started.ok) {
      std::fprintf(stderr, "import refused: %s\n", started.value.dump().c_str());
      return 1;
    }
    Json imported;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      imported = figures.panels().importStatus({{"importId", started.value["importId"]}}).value;
    } while (imported["state"] == "running");
    if (imported["state"] != "done") {
      std::fprintf(stderr, "import %s\n", imported.dump().c_str());
      return 1;
    }
    const std::string panelId = imported["panelId"];
    std::printf("import: %d patients, %d resources, %.0f ms\n", imported["patients"].get<int>(),
                imported["summary"]["resources"].get<int>(), msSince(importStart));

    // The first read, polled as the page polls it.
    const Json id{{"panelId", panelId}};
    const auto openStart = Clock::now();
    double longestCall = 0;
    Timed open;
    do {
      open = figures.call("panel_open", id);
      longestCall = std::max(longestCall, open.ms);
      if (open.reply.value.value("state", "") == "loading") std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (open.reply.ok && open.reply.value.value("state", "") == "loading");
    std::printf("panel_open: ready after %.0f ms (%d rows); the longest call held the window %.2f ms\n",
                msSince(openStart), open.reply.value.value("rows", 0), longestCall);

    std::size_t bytes = 0;
    auto [ms, fastest] = figures.repeated("panel_rows", {{"panelId", panelId}, {"limit", 200}}, &bytes);
    std::printf("panel_rows actionable, first 200: %.2f ms (fastest %.2f), %zu bytes\n", ms, fastest, bytes);
    std::tie(ms, fastest) =
        figures.repeated("panel_rows", {{"panelId", panelId}, {"status", "all"}, {"sort", "patient"}, {"limit", 200}});
    std::printf("panel_rows all, sorted by patient: %.2f ms (fastest %.2f)\n", ms, fastest);

    // A search typed a letter at a time: a family name of the panel, and an MRN's digits.
    const Json first = figures.call("panel_roster", {{"panelId", panelId}, {"limit", 1}}).reply.value;
    const std::string name = first["patients"][0]["name"];
    const std::string family = name.substr(0, std::min(name.find(','), std::size_t(6)));
    const std::string mrn = first["patients"][0]["mrn"];
    const std::pair<std::string, const char*> searches[] = {
        {family, "letters"}, {mrn.substr(0, std::min<std::size_t>(mrn.size(), 5)), "digits"}};
    for (const auto& [typed, what] : searches) {
      for (std::size_t length = 1; length <= typed.size(); ++length) {
        std::tie(ms, fastest) = figures.repeated(
            "panel_rows", {{"panelId", panelId}, {"q", typed.substr(0, length)}, {"status", "all"}, {"limit", 200}},
            &bytes);
        std::printf("panel_rows search of %zu %s: %.2f ms (fastest %.2f), %zu bytes\n", length, what, ms, fastest,
                    bytes);
      }
    }
    std::tie(ms, fastest) = figures.repeated("panel_roster", {{"panelId", panelId}, {"q", family.substr(0, 2)}});
    std::printf("panel_roster search of 2 letters: %.2f ms (fastest %.2f)\n", ms, fastest);
    const Json rows = figures.call("panel_rows", {{"panelId", panelId}, {"limit", 1}}).reply.value;
    std::tie(ms, fastest) = figures.repeated("panel_row", {{"panelId", panelId}, {"rowId", rows["rows"][0]["id"]}});
    std::printf("panel_row: %.2f ms (fastest %.2f)\n", ms, fastest);
    std::tie(ms, fastest) = figures.repeated("panel_measures", id);
    std::printf("panel_measures, the year of the day: %.1f ms (fastest %.1f)\n", ms, fastest);
    const auto exportStart = Clock::now();
    const MeasureExport made = figures.panels().measureExport(
        {{"panelId", panelId}, {"measure", "breast"}, {"format", "fhir"}}, std::chrono::year{2026} / 12 / 15);
    std::printf("panel_measure_export breast as FHIR: %.1f ms, %zu bytes\n", msSince(exportStart), made.bytes.size());
    // Without panel_open first: read on the caller's thread (another day is another read).
    figures.setDay(std::chrono::year{2026} / 12 / 16);
    const Timed unheld = figures.call("panel_rows", {{"panelId", panelId}, {"limit", 200}});
    std::printf("panel_rows on a panel not held (read in the call): %.0f ms\n", unheld.ms);
    if (!made.error.empty()) status = 1;
  }
  fs::remove_all(data);
  return status;
}
