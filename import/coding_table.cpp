/*
 * Gives each distinct system, code and display triple a dense id counted from 0, and packs lists
 * of such ids into bytes and back. Lookups probe a hash table of slots that point into the entry
 * list, so ids stay the same when the table grows.
 */
#include "coding_table.h"

#include <functional>

#include "code_systems.h"

namespace tavrin::importer {
namespace {

std::uint64_t hashOf(std::string_view system, std::string_view code, std::string_view display) {
  const std::hash<std::string_view> hash;
  std::uint64_t h = hash(system);
  h = (h ^ hash(code)) * 0x9E3779B97F4A7C15ULL;
  h = (h ^ hash(display)) * 0xC2B2AE3D27D4EB4FULL;
  return h ^ (h >> 29);
}

}  // namespace

std::uint32_t CodingTable::intern(std::string_view system, std::string_view code, std::string_view display) {
  if (slots_.empty()) slots_.assign(1024, 0);
  const std::uint64_t hash = hashOf(system, code, display);
  const std::size_t mask = slots_.size() - 1;
  // The slot count is a power of two, so the mask wraps the probe around. At least half the slots
  // stay free, which guarantees that it ends.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) break;
    const Entry& entry = entries_[slot - 1];
    // Different codings can share a hash, so the texts decide.
    if (hashes_[slot - 1] == hash && entry.code == code && entry.system == system && entry.display == display)
      return slot - 1;
  }
  const auto id = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({std::string(system), std::string(code), std::string(display), isKnownCodeSystem(system)});
  hashes_.push_back(hash);
  if (entries_.size() * 2 > slots_.size()) {
    // The new entry is already listed, so grow places it too. With 1024 slots this happens at the
    // 513th entry.
    grow();
  } else {
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) {
        slots_[at] = id + 1;
        break;
      }
    }
  }
  return id;
}

void CodingTable::grow() {
  slots_.assign(slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t id = 0; id < entries_.size(); ++id) {
    for (std::size_t at = hashes_[id] & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) {
        slots_[at] = id + 1;
        break;
      }
    }
  }
}

void encodeIds(const std::vector<std::uint32_t>& ids, std::string& out) {
  out.clear();
  for (std::uint32_t id : ids) {
    // Low seven bits go first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
    while (id >= 0x80) {
      out.push_back(static_cast<char>((id & 0x7F) | 0x80));
      id >>= 7;
    }
    out.push_back(static_cast<char>(id));
  }
}

bool decodeIds(std::string_view bytes, std::vector<std::uint32_t>& ids) {
  ids.clear();
  std::uint32_t value = 0;
  int shift = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Shifts run 0, 7, 14, 21, 28, so a sixth byte is refused.
    if (shift > 28) return false;
    value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if (byte & 0x80) {
      shift += 7;
    } else {
      ids.push_back(value);
      value = 0;
      shift = 0;
    }
  }
  // A nonzero shift means the last byte announced another one. Empty input is a valid empty list.
  return shift == 0;
}

}  // namespace tavrin::importer
