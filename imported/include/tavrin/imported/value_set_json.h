#pragma once
// Reading FHIR R4 ValueSet resources (native builds only): a Bundle of ValueSets as measure
// packages publish them, or a single ValueSet. A set's codes are its expansion.contains (nested
// entries too, abstract ones left out), else its compose.include concepts with their system,
// less compose.exclude concepts. Input that cannot be read adds nothing and gives the reason.
#include <string>
#include <string_view>

#include "tavrin/measures/value_sets.h"

namespace tavrin::measures {

// Adds the sets of `json` to `into`; an empty string on success, else "<sourceName>: <what is wrong>".
std::string readValueSetsJson(std::string_view json, std::string_view sourceName, ValueSetIndex& into);
// The same for a file.
std::string readValueSetFile(const std::string& path, ValueSetIndex& into);

}  // namespace tavrin::measures
