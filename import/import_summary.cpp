/*
 * Turns an import's finished counts and problem lists into plain text lines for a terminal. The
 * small helpers format numbers, sizes and problem places; the full summary puts the totals, speed,
 * stored types and date span first, then ends with the problems text, which can also be asked for
 * alone. Nothing here changes the summary it is given.
 */
#include <cstdio>
#include <string>

#include "tavrin/import/panel_import.h"
#include "tavrin/import/printable_text.h"

namespace tavrin::importer {
namespace {

// A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets one
// before index 1 (six left) and index 4 (three left), giving 1,234,567.
std::string grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

std::string counted(std::uint64_t n, const char* one, const char* many) {
  return grouped(n) + " " + (n == 1 ? one : many);
}

std::string decimal(double value, int places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

// Sizes in decimal units: 1.02 GB, 350 kB.
std::string sizeText(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  const char* units[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  int unit = 0;
  // Stopping at unit 3 keeps the index inside `units`, so very large sizes stay in TB.
  while (value >= 1000 && unit < 3) {
    value /= 1000;
    ++unit;
  }
  // Fewer decimals as the value grows: 1.02 GB, 45.6 MB, 350 kB.
  return decimal(value, value < 10 ? 2 : value < 100 ? 1 : 0) + " " + units[unit];
}

void appendProblems(std::string& text, const ProblemList& list) {
  for (const ImportProblem& problem : list.first) {
    text += "  " + printableText(problem.file) + " line " + std::to_string(problem.line);
    // Entry 0 means the resource stands in no Bundle entry, so only the line is given.
    if (problem.entry != 0) text += " (entry " + std::to_string(problem.entry) + ")";
    text += ": " + printableText(problem.message) + "\n";
  }
  // `count` covers problems beyond those held in `first`: 25 counted with 20 held ends in "…and 5
  // more".
  if (list.count > list.first.size()) text += "\u2026and " + grouped(list.count - list.first.size()) + " more\n";
}

}  // namespace

std::string importProblemsText(const ImportSummary& summary) {
  std::string text;
  if (summary.rejected.count > 0) {
    text += "Skipped " + counted(summary.rejected.count, "resource", "resources") + ":\n";
    appendProblems(text, summary.rejected);
  }
  if (summary.duplicates.count > 0) {
    text += "Met twice, the later kept: " + counted(summary.duplicates.count, "resource", "resources") + ":\n";
    appendProblems(text, summary.duplicates);
  }
  if (summary.warnings.count > 0) {
    text +=
        "Kept with a coding in an unknown code system: " + counted(summary.warnings.count, "resource", "resources") +
        ":\n";
    appendProblems(text, summary.warnings);
  }
  if (!summary.otherTypes.empty()) {
    std::size_t total = 0;
    std::string types;
    for (const TypeCount& type : summary.otherTypes) {
      total += type.count;
      // These type names come from the export itself, hence the escaping.
      types += (types.empty() ? "" : ", ") + printableText(type.type) + " " + grouped(type.count);
    }
    text += "Not kept, of other types: " + counted(total, "resource", "resources") + " (" + types + ")\n";
  }
  return text;
}

std::string importSummaryText(const ImportSummary& summary) {
  // Keeps the two rates below from dividing by zero; the duration printed is still the measured
  // one.
  const double seconds = summary.seconds > 0 ? summary.seconds : 1e-9;
  std::string text =
      "Imported " + counted(summary.patients, "patient", "patients") + " and " +
      counted(summary.resources, "resource", "resources") + " from " + counted(summary.files, "file", "files") + " (" +
      sizeText(summary.bytes) + ") in " + decimal(summary.seconds, summary.seconds < 10 ? 1 : 0) + " s (" +
      decimal(static_cast<double>(summary.bytes) / 1e6 / seconds, 0) + " MB/s, " +
      grouped(static_cast<std::uint64_t>(static_cast<double>(summary.resources) / seconds)) + " resources/s)\n";
  for (const TypeCount& type : summary.stored) text += "  " + type.type + " " + grouped(type.count) + "\n";
  if (!summary.firstDay.empty()) text += "Dates from " + summary.firstDay + " to " + summary.lastDay + "\n";
  return text + importProblemsText(summary);
}

}  // namespace tavrin::importer
