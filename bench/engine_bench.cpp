// Speed and memory figures of the engine. Run the release build:
//   build/release/bench/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/queue/shown_row_fields.h"
#include "tavrin/queue/shown_rows.h"

namespace tavrin {
namespace {

// A cold build: every iteration synthesises a different seed, with no cache.
void BM_ColdPanel(benchmark::State& state) {
  std::uint32_t seed = 1;
  for (auto _ : state) {
    PanelPtr panel = synthesizePanel(seed);
    benchmark::DoNotOptimize(panel->allRows.data());
    seed = seed * 7919u % 1000000000u + 1;
  }
  state.counters["rows"] = 4999;
}
BENCHMARK(BM_ColdPanel)->Unit(benchmark::kMicrosecond);

// A cold build plus what the page then reads: the default view's first 200
// rows with their shown fields, whose risk contexts are composed on this read.
void BM_ColdPanelFirstView(benchmark::State& state) {
  std::uint32_t seed = 1;
  for (auto _ : state) {
    PanelPtr panel = synthesizePanel(seed);
    const RowList rows = shownRows(*panel, "", "actionable", "all");
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < rows.size() && i < 200; ++i)
      for (const ShownRowField& field : shownRowFields)
        if (field.kind == ShownRowField::Kind::text) bytes += field.text(*rows[i]).size();
    benchmark::DoNotOptimize(bytes);
    seed = seed * 7919u % 1000000000u + 1;
  }
}
BENCHMARK(BM_ColdPanelFirstView)->Unit(benchmark::kMicrosecond);

void BM_CacheHit(benchmark::State& state) {
  PanelCache cache;
  cache.buildPanel(0);
  for (auto _ : state) benchmark::DoNotOptimize(cache.buildPanel(0).get());
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kNanosecond);

void BM_SearchAllRows(benchmark::State& state) {
  const PanelPtr panel = synthesizePanel(0);
  const QueueFilter filter{.q = "chen"};
  for (auto _ : state) benchmark::DoNotOptimize(filterRows(panel->allRows, filter).size());
}
BENCHMARK(BM_SearchAllRows)->Unit(benchmark::kMicrosecond);

void BM_DefaultActionableView(benchmark::State& state) {
  const PanelPtr panel = synthesizePanel(0);
  for (auto _ : state) benchmark::DoNotOptimize(shownRows(*panel, "", "actionable", "all").size());
}
BENCHMARK(BM_DefaultActionableView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin

int main(int argc, char** argv) {
  // Keep freed memory mapped, as a long-running workbench (and WebAssembly's
  // linear memory) does, so a cold build measures synthesis, not page faults.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const tavrin::PanelPtr panel = tavrin::synthesizePanel(0);
  std::printf("One built panel holds %zu bytes (%zu rows of %zu bytes, arena %zu bytes, %zu of them used)\n",
              panel->bytesHeld(), panel->allRows.size(), sizeof(tavrin::QueueRow), panel->arena.bytesReserved(),
              panel->arena.bytesUsed());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
