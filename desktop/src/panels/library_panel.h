#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "panels/panel_library.h"
#include "tavrin/imported/loaded_panel.h"
#include "tavrin/imported/population_members.h"

namespace tavrin::desktop {

using imported::LoadedPanel;
using imported::PanelLoad;
using imported::PopulationGroup;
using imported::populationGroupFromName;
using imported::PopulationMembers;

// Why `id` names no panel of the library; nothing when its store is there.
std::optional<std::string> missingPanel(const PanelLibrary& library, const std::string& id);

// Reads the panel `id` of the library as of `asOf`; an error names the panel
// by its id, never the folder.
PanelLoad loadLibraryPanel(const PanelLibrary& library, const std::string& id, std::int32_t asOf);

}  // namespace tavrin::desktop
