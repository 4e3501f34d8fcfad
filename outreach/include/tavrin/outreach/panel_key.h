#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::outreach {

// The panel an outreach entry belongs to: a synthetic panel by its seed, or
// an imported panel by its id. An imported panel's name is carried only for
// the texts that name the panel; entries are keyed by the id.
struct PanelKey {
  std::optional<std::uint32_t> seed;  // a synthetic panel's seed
  std::string panelId;                // an imported panel's id, when there is no seed
  std::string name;                   // the imported panel's name as the texts give it
};

PanelKey seedPanel(std::uint32_t seed);
PanelKey importedPanel(std::string panelId, std::string name = {});

// Whether two keys name the same panel (the name aside).
bool samePanel(const PanelKey& a, const PanelKey& b);

// The key as the log stores it: "seed:42", "imported:0123456789abcdef".
std::string storedKey(const PanelKey& key);
// The key of a stored text; nothing for a text that is no key.
std::optional<PanelKey> keyFromStored(std::string_view stored);

// The panel as the log's texts name it: "the panel of seed 42", "the panel
// Clinic March" (or "the panel" when its name is not known).
std::string panelPhrase(const PanelKey& key);

}  // namespace tavrin::outreach
