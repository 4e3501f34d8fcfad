// The outreach log's figures on this machine's disk: recording one event
// (checked, committed with full synchronisation) and reading a panel's
// outreach state from a log of 10,000 events.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tavrin/outreach/outreach_store.h"

namespace {

using tavrin::outreach::OutreachStore;
namespace fs = std::filesystem;

const tavrin::outreach::RowExists anyRow = [](const tavrin::outreach::PanelKey&, std::string_view) { return true; };
const tavrin::outreach::Stamp stamp{"2026-12-15T09:30:00.000Z", std::chrono::year{2026} / 12 / 15, "bench"};

// A fresh folder under the temporary directory, removed at the end.
struct Scratch {
  fs::path folder;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "outreach-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(folder); }
};

void BM_RecordOneEvent(benchmark::State& state) {
  Scratch scratch;
  auto store = OutreachStore::open(scratch.folder / "outreach.sqlite", OutreachStore::Access::readWrite);
  int k = 0;
  for (auto _ : state) {
    auto recorded =
        store.record({tavrin::outreach::seedPanel(7), "p-0042-BREAST", "contacted", {}, "call " + std::to_string(k++)},
                     stamp, anyRow);
    if (!recorded.event) state.SkipWithError(recorded.error.c_str());
    benchmark::DoNotOptimize(recorded);
  }
}
BENCHMARK(BM_RecordOneEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanelStateOf10000Events(benchmark::State& state) {
  Scratch scratch;
  const fs::path path = scratch.folder / "outreach.sqlite";
  { auto store = OutreachStore::open(path, OutreachStore::Access::readWrite); }
  // Ten seeds of 1,000 events over 800 rows each, written in one transaction
  // (recording them one by one would take minutes of synchronised writes).
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string sql = "BEGIN;";
  for (int i = 0; i < 10'000; ++i) {
    sql +=
        "INSERT INTO outreach_event (panel, row_id, kind, note, recorded_at) VALUES ('seed:" + std::to_string(i % 10) +
        "', 'p-" + std::to_string(1000 + i % 800) + "-LUNG', 'note', 'n', '2026-12-15T09:30:00.000Z');";
  }
  sql += "COMMIT;";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
  sqlite3_close(db);
  auto store = OutreachStore::open(path, OutreachStore::Access::readOnly);
  for (auto _ : state) {
    auto read = store.latestForPanel(tavrin::outreach::seedPanel(3));
    if (!read.error.empty()) state.SkipWithError(read.error.c_str());
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_PanelStateOf10000Events)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
