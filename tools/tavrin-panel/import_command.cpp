/*
 * Parses the import command's arguments, hands the store path, inputs and options to importExport
 * and reports its outcome. Bad usage is found before the importer is called, so it leaves the
 * panel store untouched. The summary and requested help go to out, failures to err.
 */
#include "import_command.h"

#include <ostream>

#include "tavrin/import/panel_import.h"
#include "tavrin/import/printable_text.h"

namespace tavrin {
namespace {

constexpr const char* importUsage =
    "usage: tavrin-panel import --db PANEL [--name NAME] FILE|FOLDER...\n"
    "Reads FHIR R4 Bundles or Bulk Data NDJSON (a folder: its .json and .ndjson files) into the\n"
    "panel store PANEL, replacing the panel it held. NAME defaults to the first input's name.\n";

int usage(std::ostream& err, const std::string& message) {
  err << "tavrin-panel: " << message << '\n' << importUsage;
  return 2;
}

}  // namespace

int runImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string store;
  importer::ImportOptions options;
  std::vector<std::string> inputs;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and, after "--", any argument at all count as inputs, so "-- -old.json" names a
    // file that starts with a dash.
    if (optionsEnded || !arg.starts_with("-") || arg == "-") {
      inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out << importUsage;
      return 0;
    }
    if (arg != "--db" && arg != "--name") return usage(err, "unknown option '" + arg + "' for import");
    if (i + 1 >= args.size()) return usage(err, "missing value for " + arg);
    const std::string& value = args[++i];
    // Refusing an empty value here lets the check after the loop take an empty store to mean that
    // --db was not given.
    if (value.empty()) return usage(err, arg + " takes " + (arg == "--db" ? "the path of a panel store" : "a name"));
    (arg == "--db" ? store : options.panelName) = value;
  }
  if (store.empty()) return usage(err, "import needs --db PANEL");
  if (inputs.empty()) return usage(err, "import needs a file or folder to read");

  const importer::ImportOutcome outcome = importer::importExport(store, inputs, options);
  if (!outcome.imported) {
    err << "tavrin-panel: " << importer::printableText(outcome.error) << '\n'
        << importer::importProblemsText(outcome.summary);
    return 1;
  }
  out << importer::importSummaryText(outcome.summary);
  return 0;
}

}  // namespace tavrin
