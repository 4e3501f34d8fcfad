#pragma once
// An imported panel as its readers see it: the patients of a panel store with
// the facts the measures read, and the value sets they are read with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/measures/value_sets.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::imported {

struct ImportedPanel {
  record::RecordPanel panel;
  measures::ValueSetIndex valueSets;
};

// Reads the value sets (the project's own, with those of `valueSetsFile` in
// place of theirs when one is given) and the store's patients with the facts
// the measures read; nullopt with `error` set when either cannot be read.
std::optional<ImportedPanel> openImportedPanel(const std::string& storePath, const std::string& valueSetsFile,
                                               std::string& error);

}  // namespace tavrin::imported
