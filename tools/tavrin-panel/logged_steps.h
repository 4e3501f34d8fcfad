#pragma once
#include <iosfwd>
#include <optional>

#include "cli.h"
#include "tavrin/worklist/outreach_steps.h"

namespace tavrin {

// The standing (not voided) outreach steps of the seed's rows in the log at
// --outreach-db, read on --today or else the local date, as the workbench
// hands them to the engine. The log is opened read-only; one that cannot be
// read to the end gives nothing, and the reason on `err`.
std::optional<OutreachSteps> readLoggedSteps(const CliCommand& command, std::ostream& err);

}  // namespace tavrin
