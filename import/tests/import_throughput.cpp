// Measures the import: writes a synthetic NDJSON export of N patients (when
// asked), imports it and prints the summary with the peak resident memory.
//   import_throughput generate FILE PATIENTS
//   import_throughput import STORE FILE...
//   import_throughput load STORE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "synthetic_export.h"
#include "tavrin/import/panel_import.h"
#include "tavrin/import/panel_store.h"

namespace {

// The high-water mark of the whole process, in KiB as Linux reports it. It never falls, so a later
// reading includes earlier peaks.
long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "generate") {
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    std::string chunk;
    // Text that isn't a number counts as 0 and gives an empty file.
    const int patients = std::atoi(args[2].c_str());
    for (int i = 0; i < patients; ++i) {
      tavrin::importer::testing::appendSyntheticPatient(chunk, i);
      // Chunks go out once they pass 8 MiB (8 << 20 is 8,388,608 bytes), which keeps memory flat
      // however many patients are asked for; what is left follows after the loop.
      if (chunk.size() > (8u << 20)) {
        out << chunk;
        chunk.clear();
      }
    }
    out << chunk;
    // The stream's error state sticks, so a failed open or an earlier failed write is still seen
    // here.
    return out ? 0 : 1;
  }
  if (args.size() >= 3 && args[0] == "import") {
    const auto outcome = tavrin::importer::importExport(args[1], {args.begin() + 2, args.end()});
    if (!outcome.imported) std::cerr << outcome.error << '\n';
    // The summary goes out for a failed import too; the exit code tells the two apart.
    std::cout << tavrin::importer::importSummaryText(outcome.summary) << "peak RSS " << peakKiB() / 1024 << " MiB\n";
    return outcome.imported ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == "load") {
    const auto started = std::chrono::steady_clock::now();
    const auto all = tavrin::importer::loadPanel(args[1]);
    const double allSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!all.panel) {
      std::cerr << all.error << '\n';
      return 1;
    }
    std::size_t facts = 0;
    for (const auto& p : all.panel->patients) facts += p.facts.size();
    std::cout << "all: " << all.panel->patients.size() << " patients, " << facts << " facts in " << allSeconds
              << " s\n";
    const auto filteredStart = std::chrono::steady_clock::now();
    tavrin::importer::LoadOptions options;
    // Accepting two codes makes the second run measure a load that drops the facts without a
    // matching coding.
    options.acceptCoding = [](std::string_view system, std::string_view code) {
      return system == "http://snomed.info/sct" && (code == "73761001" || code == "44054006");
    };
    // The first panel is still in memory here, so the peak printed below covers both loads and
    // isn't the cost of the filtered one.
    const auto some = tavrin::importer::loadPanel(args[1], options);
    const double someSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - filteredStart).count();
    facts = 0;
    for (const auto& p : some.panel->patients) facts += p.facts.size();
    std::cout << "filtered: " << some.panel->patients.size() << " patients, " << facts << " facts in " << someSeconds
              << " s\npeak RSS " << peakKiB() / 1024 << " MiB\n";
    return 0;
  }
  std::cerr << "usage: import_throughput generate FILE PATIENTS | import STORE FILE... | load STORE\n";
  return 2;
}
