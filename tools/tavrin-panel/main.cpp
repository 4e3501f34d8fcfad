/*
 * Chooses the handler from the first word and turns its result into the exit status. The words
 * fhir, measure and import go to handlers that read their own arguments; other input goes through
 * parseArguments, and a failed parse ends with 2.
 */
#include <iostream>

#include "cli.h"
#include "fhir_command.h"
#include "import_command.h"
#include "measure_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Commands with arguments of their own.
  using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
  Command own = nullptr;
  if (!args.empty() && args[0] == "fhir") own = tavrin::runFhirCommand;
  if (!args.empty() && args[0] == "measure") own = tavrin::runMeasureCommand;
  if (!args.empty() && args[0] == "import") own = tavrin::runImportCommand;
  if (own) {
    std::ios::sync_with_stdio(false);
    const int status = own(args, std::cout, std::cerr);
    // Buffered text may fail only when it is written, so the flush comes before the stream is
    // tested. A failed write then gives 1 even if the command returned 0.
    std::cout.flush();
    return std::cout ? status : 1;
  }
  const tavrin::CliParse parsed = tavrin::parseArguments(args);
  if (!parsed.command) {
    std::cerr << "tavrin-panel: " << parsed.error << "\n\n" << tavrin::usageText;
    return 2;
  }
  std::ios::sync_with_stdio(false);
  const int status = tavrin::runCommand(*parsed.command, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? status : 1;
}
