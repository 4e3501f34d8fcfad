#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

enum class OutputFormat { table, csv, json, mailingCsv };  // mailingCsv: queue only

struct CliCommand {
  std::string name;  // "queue", "row", "roster", "panel", "patients" or "help"
  std::uint32_t seed = 0;
  std::string status = "actionable";
  std::string site = "all";
  std::string search;
  OutputFormat format = OutputFormat::table;
  std::optional<std::size_t> limit;
  std::string rowId;  // the row command's row
  bool seedGiven = false;
  std::string sort;           // queue: "" for the queue's order, KEY or -KEY
  std::string outreachDb;     // outreach: the log to list; queue: the log whose latest events are added
  std::string today;          // queue with outreachDb: YYYY-MM-DD the steps are read on; empty means today
  std::string panelDb;        // queue, roster, row: an imported panel's store in place of a seed
  std::string asOf;           // with panelDb: YYYY-MM-DD; empty means today
  std::string valueSetsFile;  // with panelDb: value sets in place of the project's own
};

struct CliParse {
  std::optional<CliCommand> command;
  std::string error;  // set when the arguments are not understood
};

CliParse parseArguments(const std::vector<std::string>& args);

extern const char* const usageText;

// Runs a parsed command, writing its output to `out` and what went wrong to
// `err`; returns the exit status (1 for a row id the panel does not have).
int runCommand(const CliCommand& command, std::ostream& out, std::ostream& err);

}  // namespace tavrin
