/*
 * Reads the `fhir` options, then streams each resource the exporter hands over to one of two
 * places: a single Bundle on `out`, or one NDJSON file per resource type in a folder. The options
 * are checked before the export begins, so a bad one ends with status 2 and nothing on `out`.
 * Trouble with the folder or its files ends with status 1. Both sinks write a resource as soon as
 * it arrives, so neither gathers the panel in memory.
 */
#include "fhir_command.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>

#include "fhir_export.h"
#include "tavrin/queue/seed.h"

namespace tavrin {
namespace {

// The second test refuses trailing text: "12x" parses as 12 but stops before the x. Empty text, a
// sign or a number past 32 bits fails too.
bool readCount(const std::string& text, std::uint32_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

int usage(std::ostream& err, const std::string& message) {
  err << "tavrin-panel: " << message
      << "\nusage: tavrin-panel fhir [--seed S] [--patients N] [--history VISITS] [--ndjson DIR]\n";
  return 2;
}

}  // namespace

int runFhirCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  FhirExportOptions options;
  std::string ndjsonDir;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Names are checked before values, so a mistyped last option is reported as unknown, not as
    // missing its value.
    if (option != "--seed" && option != "--patients" && option != "--history" && option != "--ndjson")
      return usage(err, "unknown option '" + option + "' for fhir");
    if (i + 1 >= args.size()) return usage(err, "missing value for " + option);
    const std::string& value = args[++i];
    if (option == "--seed") {
      options.seed = sanitizeSeed(value);
    } else if (option == "--patients") {
      if (!readCount(value, options.patients) || options.patients == 0 || options.patients > 1'000'000)
        return usage(err, "--patients takes a whole number from 1 to 1000000, not '" + value + "'");
    } else if (option == "--history") {
      if (!readCount(value, options.routineVisits) || options.routineVisits > 1000)
        return usage(err, "--history takes a whole number of visits from 0 to 1000, not '" + value + "'");
    } else {
      if (value.empty()) return usage(err, "--ndjson takes a folder");
      ndjsonDir = value;
    }
  }

  if (ndjsonDir.empty()) {
    // One entry per line, so that a reader's line numbers point at resources.
    out << "{\"resourceType\":\"Bundle\",\"type\":\"collection\",\"entry\":[";
    // The separator goes before an entry, so the last one leaves no trailing comma.
    bool first = true;
    writeFhirResources(options, [&](std::string_view, std::string_view json) {
      out << (first ? "\n" : ",\n") << "{\"resource\":" << json << '}';
      first = false;
    });
    out << "\n]}\n";
    return 0;
  }

  std::error_code ec;
  std::filesystem::create_directories(ndjsonDir, ec);
  if (ec) {
    err << "tavrin-panel: cannot create " << ndjsonDir << ": " << ec.message() << '\n';
    return 1;
  }
  std::map<std::string, std::unique_ptr<std::ofstream>, std::less<>> files;
  bool failed = false;
  writeFhirResources(options, [&](std::string_view type, std::string_view json) {
    auto it = files.find(type);
    if (it == files.end()) {
      auto path = std::filesystem::path(ndjsonDir) / (std::string(type) + ".ndjson");
      it = files.emplace(std::string(type), std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc))
               .first;
    }
    *it->second << json << '\n';
    // One failure sticks, though the export still runs to its end.
    failed = failed || !*it->second;
  });
  for (auto& [type, file] : files) {
    // Closing flushes what is still buffered, so a full disk may show only here.
    file->close();
    failed = failed || !*file;
  }
  if (failed) {
    err << "tavrin-panel: could not write the NDJSON files in " << ndjsonDir << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tavrin
