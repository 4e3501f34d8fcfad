#pragma once
// Reading an imported panel back from its store, and renaming it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/record/patient_record.h"

namespace tavrin::importer {

struct LoadOptions {
  // When set, a fact none of whose codings (code or value codes) it accepts
  // is not loaded; patients are always loaded.
  std::function<bool(std::string_view system, std::string_view code)> acceptCoding;
};

struct PanelLoad {
  std::optional<record::RecordPanel> panel;
  std::string error;
};

// The panel's patients in the export's order, each with its facts in the
// export's order, and the file names that the facts' sources point at.
PanelLoad loadPanel(const std::string& storePath, const LoadOptions& options = {});

struct SourceFile {
  std::string name;
  std::uint64_t bytes = 0;
};

struct PanelInfo {
  std::string name;
  std::string importedAt;  // UTC, e.g. 2026-03-02T10:15:00Z
  std::size_t patients = 0;
  std::size_t resources = 0;  // the patients among them
  std::string firstDay, lastDay;
  std::vector<SourceFile> files;
};

struct PanelInfoRead {
  std::optional<PanelInfo> info;
  std::string error;
};

PanelInfoRead readPanelInfo(const std::string& storePath);

// Gives the store's panel a new name, in one write. Empty when renamed;
// otherwise why not (a path that is not a panel store of this version is
// left untouched). The name is stored as given and must not be empty.
std::string renamePanel(const std::string& storePath, std::string_view name);

}  // namespace tavrin::importer
