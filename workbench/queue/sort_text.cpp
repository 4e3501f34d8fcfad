/*
 * Orders text by its letters, setting aside ASCII case and Latin accents, and falls back to raw
 * bytes so that different texts never tie. sortFolded makes the folded form that both comparisons
 * rest on. sortTextLess compares two texts directly, while sortTextRanks expresses the same order
 * as integers for a whole list and folds each distinct text once. A separate function fixes the
 * order of screening statuses.
 */
#include "tavrin/queue/sort_text.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

namespace tavrin {
namespace {

// The base letter of each code point U+00C0 … U+017F: '*' for the ones that
// fold to two letters (listed below), '.' for × and ÷, which are not letters.
constexpr std::string_view latinBases =
    "aaaaaa*ceeeeiiii"   // U+00C0 À …
    "dnooooo.ouuuuy**"   // U+00D0 Ð …
    "aaaaaa*ceeeeiiii"   // U+00E0 à …
    "dnooooo.ouuuuy*y"   // U+00F0 ð …
    "aaaaaaccccccccdd"   // U+0100 Ā …
    "ddeeeeeeeeeegggg"   // U+0110 Đ …
    "gggghhhhiiiiiiii"   // U+0120 Ġ …
    "ii**jjkkklllllll"   // U+0130 İ …
    "lllnnnnnnnnnoooo"   // U+0140 ŀ …
    "oo**rrrrrrssssss"   // U+0150 Ő …
    "ssttttttuuuuuuuu"   // U+0160 Š …
    "uuuuwwyyyzzzzzzs";  // U+0170 Ű …
// Twelve rows of 16 make the 192 characters that indexing by code point needs. A letter dropped
// from one row would shift all those after it.
static_assert(latinBases.size() == 0x180 - 0xC0);

struct TwoLetters {
  char32_t codePoint;
  std::string_view letters;
};
// Each '*' in latinBases needs an entry here; without one the character would be left unfolded.
constexpr std::array<TwoLetters, 9> twoLetterBases{{{0xC6, "ae"},
                                                    {0xDE, "th"},
                                                    {0xDF, "ss"},
                                                    {0xE6, "ae"},
                                                    {0xFE, "th"},
                                                    {0x132, "ij"},
                                                    {0x133, "ij"},
                                                    {0x152, "oe"},
                                                    {0x153, "oe"}}};

// The folded letters of a code point, or nothing when it stays as it is.
std::string_view baseLetters(char32_t c) {
  // The table starts at U+00C0: é, U+00E9, is at index 41, which holds 'e'. A '*' falls through to
  // the two-letter list.
  if (c >= 0xC0 && c < 0x180) {
    const char base = latinBases[c - 0xC0];
    if (base == '.') return {};
    if (base != '*') return latinBases.substr(c - 0xC0, 1);
  } else if (c == 0x218 || c == 0x219) {
    return "s";  // Ș ș
  } else if (c == 0x21A || c == 0x21B) {
    return "t";  // Ț ț
  }
  for (const TwoLetters& t : twoLetterBases)
    if (t.codePoint == c) return t.letters;
  return {};
}

}  // namespace

std::string sortFolded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
      continue;
    }
    // Two-byte sequences cover U+0080 … U+07FF; ẞ (U+1E9E) takes three.
    std::string_view letters;
    std::size_t length = 1;
    // The lead byte gives five bits and the next byte six: C3 A9 becomes (3 << 6) | 0x29, which is
    // 0xE9. A lead byte without its continuation byte is not decoded.
    if ((b & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      length = 2;
      letters =
          baseLetters(static_cast<char32_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
    } else if (b == 0xE1 && text.substr(i, 3) == "\xE1\xBA\x9E") {
      length = 3;
      letters = "ss";
    }
    // Copies a single byte even when the character is longer. Its continuation bytes match neither
    // pattern above and are copied in the following rounds, so unfolded and malformed text passes
    // through unchanged.
    if (letters.empty()) {
      out += text[i];
      continue;
    }
    out += letters;
    // The loop's own increment accounts for the remaining byte.
    i += length - 1;
  }
  return out;
}

// "Éva" and "eva" both fold to "eva"; the bytes then decide, and "eva" comes first because 0x65 is
// below 0xC3.
bool sortTextLess(std::string_view a, std::string_view b) {
  const std::string foldedA = sortFolded(a), foldedB = sortFolded(b);
  if (foldedA != foldedB) return foldedA < foldedB;
  return a < b;
}

// Ranks start at 0 without gaps, and equal texts share one. For b, a, b the slots are 0, 1, 0, the
// sorted order of slots is 1, 0, and the ranks returned are 1, 0, 1.
std::vector<std::int64_t> sortTextRanks(const std::vector<std::string_view>& texts) {
  std::unordered_map<std::string_view, std::uint32_t> slotOf;
  std::vector<std::string_view> distinct;
  std::vector<std::uint32_t> slots;
  slots.reserve(texts.size());
  for (std::string_view text : texts) {
    const auto [it, added] = slotOf.emplace(text, static_cast<std::uint32_t>(distinct.size()));
    if (added) distinct.push_back(text);
    slots.push_back(it->second);
  }
  std::vector<std::string> folded;
  folded.reserve(distinct.size());
  for (std::string_view text : distinct) folded.push_back(sortFolded(text));
  std::vector<std::uint32_t> order(distinct.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (folded[a] != folded[b]) return folded[a] < folded[b];
    return distinct[a] < distinct[b];
  });
  std::vector<std::int64_t> rankOfSlot(distinct.size());
  // Inverts the permutation: order says which slot holds a rank, and the callers need the rank of
  // a slot.
  for (std::size_t rank = 0; rank < order.size(); ++rank) rankOfSlot[order[rank]] = static_cast<std::int64_t>(rank);
  std::vector<std::int64_t> ranks;
  ranks.reserve(texts.size());
  for (std::uint32_t slot : slots) ranks.push_back(rankOfSlot[slot]);
  return ranks;
}

// Lower ranks sort first. There is no default case, so compilers can warn about a status left
// without a rank; such a value would get 6 and sort after na.
std::int64_t statusSortRank(ScreeningStatus s) {
  switch (s) {
    case ScreeningStatus::overdue: return 0;
    case ScreeningStatus::due: return 1;
    case ScreeningStatus::unknown: return 2;
    case ScreeningStatus::ordered: return 3;
    case ScreeningStatus::satisfied: return 4;
    case ScreeningStatus::na: return 5;
  }
  return 6;
}

}  // namespace tavrin
