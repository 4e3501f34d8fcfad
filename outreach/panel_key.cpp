/*
 * Turns a panel key into one text for storage and back again. The prefix keeps the two sorts of
 * key apart, so seed 7 and an imported panel with the id "7" never share a text. An imported
 * panel's name is not stored, so a key read back has an empty one.
 */
#include "tavrin/outreach/panel_key.h"

#include <charconv>

namespace tavrin::outreach {
namespace {

constexpr std::string_view seedPrefix = "seed:";
constexpr std::string_view importedPrefix = "imported:";

}  // namespace

PanelKey seedPanel(std::uint32_t seed) { return {seed, {}, {}}; }

PanelKey importedPanel(std::string panelId, std::string name) {
  return {std::nullopt, std::move(panelId), std::move(name)};
}

// The name is left out, so a key read back from storage still matches the one it was written from.
bool samePanel(const PanelKey& a, const PanelKey& b) { return a.seed == b.seed && a.panelId == b.panelId; }

std::string storedKey(const PanelKey& key) {
  if (key.seed) return std::string(seedPrefix) + std::to_string(*key.seed);
  return std::string(importedPrefix) + key.panelId;
}

std::optional<PanelKey> keyFromStored(std::string_view stored) {
  if (stored.starts_with(seedPrefix)) {
    const std::string_view digits = stored.substr(seedPrefix.size());
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    // from_chars stops at the first non-digit, so "seed:7x" leaves end short of the text, and
    // 4294967296 fails as out of range.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return seedPanel(seed);
  }
  if (stored.starts_with(importedPrefix) && stored.size() > importedPrefix.size())
    return importedPanel(std::string(stored.substr(importedPrefix.size())));
  return std::nullopt;
}

std::string panelPhrase(const PanelKey& key) {
  if (key.seed) return "the panel of seed " + std::to_string(*key.seed);
  return key.name.empty() ? "the panel" : "the panel " + key.name;
}

}  // namespace tavrin::outreach
