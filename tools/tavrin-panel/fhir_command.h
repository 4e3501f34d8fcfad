#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tavrin {

// `tavrin-panel fhir --seed S [--patients N] [--history V] [--ndjson DIR]`:
// the synthetic panel as one FHIR R4 Bundle on `out`, or as Bulk Data NDJSON
// files (one per resource type) in DIR. Returns the exit status.
int runFhirCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tavrin
