#pragma once
// The queue, roster and row commands on an imported panel (`--db PANEL`).
#include <iosfwd>

#include "cli.h"

namespace tavrin {

int writeImportedQueue(const CliCommand& c, std::ostream& out, std::ostream& err);
int writeImportedRoster(const CliCommand& c, std::ostream& out, std::ostream& err);
int writeImportedRow(const CliCommand& c, std::ostream& out, std::ostream& err);

}  // namespace tavrin
