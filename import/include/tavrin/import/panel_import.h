#pragma once
// The import of a clinic's FHIR R4 export (Bundles or Bulk Data NDJSON) into
// a panel store: a SQLite file of the panel's patients and facts, replaced
// whole by each import in one transaction.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrin::importer {

struct ImportProgress {
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesTotal = 0;
  std::uint64_t resources = 0;  // read so far, of every type
  std::uint64_t patients = 0;
};

struct ImportOptions {
  std::string panelName;  // empty: the first input's base name
  // Called as the files are read; returning false cancels the import, and the
  // store is left as it was.
  std::function<bool(const ImportProgress&)> progress;
  // The caller made the store file and holds its import lock (an flock on a
  // descriptor of its own) for as long as it needs the file; otherwise the
  // import takes the lock itself, and refuses a store another import holds.
  bool storeLocked = false;
};

// A place in the export and what was found there. `line` is 1-based; `entry`
// the 1-based entry of a Bundle, 0 for NDJSON or a file's own resource.
struct ImportProblem {
  std::string file;
  std::uint32_t line = 0;
  std::uint32_t entry = 0;
  std::string message;
};

// The first problems of a kind, and how many there were in all.
struct ProblemList {
  static constexpr std::size_t kept = 20;
  std::size_t count = 0;
  std::vector<ImportProblem> first;
  void add(ImportProblem problem);
};

struct TypeCount {
  std::string type;
  std::size_t count = 0;
};

struct ImportSummary {
  std::size_t files = 0;
  std::uint64_t bytes = 0;
  double seconds = 0;
  std::size_t patients = 0;
  std::size_t resources = 0;          // stored, the patients among them
  std::vector<TypeCount> stored;      // by type, in the record's type order; types with none left out
  std::vector<TypeCount> otherTypes;  // resources of types the panel does not keep, skipped
  ProblemList rejected;               // resources that could not be kept, and why
  ProblemList warnings;               // resources kept with a coding in an unknown code system
  ProblemList duplicates;             // a type and id met again: the later one kept
  std::string firstDay, lastDay;      // YYYY-MM-DD span of the facts' dates; empty without any
};

struct ImportOutcome {
  bool imported = false;
  bool cancelled = false;
  std::string error;  // why nothing was imported: names the file, and the line when known
  ImportSummary summary;
};

// Reads every input (a file, or a folder: its .json and .ndjson files in name
// order) and replaces the store's panel with what they hold, in one
// transaction: the panel lands whole, or the store stays as it was.
ImportOutcome importExport(const std::string& storePath, const std::vector<std::string>& inputs,
                           const ImportOptions& options = {});

// The summary as lines of text for a terminal: counts, speed, and the first
// problems with their file and line. Names no patient.
std::string importSummaryText(const ImportSummary& summary);
// Only the problems (resources skipped, rejected, duplicated, warned about),
// for an import that failed.
std::string importProblemsText(const ImportSummary& summary);

}  // namespace tavrin::importer
