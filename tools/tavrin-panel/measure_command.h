#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tavrin {

// `tavrin-panel measure --db PANEL --measure breast|colorectal|cervical|lung
// [--period YYYY] [--valuesets FILE] [--format table|csv|json|fhir]`: each
// patient's populations and the summary with its performance rate.
int runMeasureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tavrin
