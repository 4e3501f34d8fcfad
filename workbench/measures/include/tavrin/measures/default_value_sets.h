#pragma once
// The value sets the project ships: every set the measures name, from the measure packages'
// expansions without CPT codes (workbench/measures/data/default-valuesets.json). A user
// supplies full expansions (tavrin/imported/value_set_json.h) to add the CPT codes.
#include <span>
#include <string_view>

#include "tavrin/measures/value_sets.h"

namespace tavrin::measures {

// Built once on first use.
const ValueSetIndex& defaultValueSets();

// The canonical URLs of every value set the measures read.
std::span<const std::string_view> measureValueSetUrls();

}  // namespace tavrin::measures
