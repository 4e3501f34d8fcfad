#pragma once
// A synthetic Bulk Data export for measuring and for the tests that need a
// large one: per patient a Patient, routine Encounters with vital-sign
// Observations, a few Conditions and Procedures, and a Claim (a type the
// panel skips). Deterministic; no real person in it.
#include <string>

namespace tavrin::importer::testing {

// Appends the NDJSON lines of one patient (about 100 resources, 80 kB).
void appendSyntheticPatient(std::string& out, int index);

}  // namespace tavrin::importer::testing
