#pragma once
// The code systems an export is expected to use. A coding in any other
// system is kept, and the import warns about it.
#include <string_view>

namespace tavrin::importer {

bool isKnownCodeSystem(std::string_view system);

}  // namespace tavrin::importer
