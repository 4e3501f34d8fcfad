#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tavrin {

// `tavrin-panel import --db PANEL [--name NAME] FILE|FOLDER...` (args[0] is
// "import"): reads a FHIR R4 export into the panel store and prints the
// import's summary. Returns 0 when the panel was imported, 1 when nothing was
// (the reason on `err`, naming the file and line), 2 for bad usage.
int runImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tavrin
