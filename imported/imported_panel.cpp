#include "tavrin/imported/imported_panel.h"

#include "tavrin/import/panel_store.h"
#include "tavrin/imported/value_set_json.h"
#include "tavrin/measures/default_value_sets.h"
#include "tavrin/measures/read_codings.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::imported {

std::optional<ImportedPanel> openImportedPanel(const std::string& storePath, const std::string& valueSetsFile,
                                               std::string& error) {
  ImportedPanel imported;
  // The user's sets replace the project's own of the same URL, so a file may
  // hold the full expansions of one measure only.
  imported.valueSets = measures::defaultValueSets();
  if (!valueSetsFile.empty()) {
    error = measures::readValueSetFile(valueSetsFile, imported.valueSets);
    if (!error.empty()) return std::nullopt;
  }
  // Only the facts the measures can read are loaded: a coding in one of the
  // value sets or among the measures' own codes.
  const measures::ReadCodings read(imported.valueSets);
  importer::LoadOptions options;
  options.acceptCoding = [&](std::string_view system, std::string_view code) { return read.contains(system, code); };
  auto loaded = importer::loadPanel(storePath, options);
  if (!loaded.panel) {
    error = loaded.error;
    return std::nullopt;
  }
  imported.panel = std::move(*loaded.panel);
  return imported;
}

}  // namespace tavrin::imported
