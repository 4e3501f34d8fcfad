/*
 * Gives each screening status its text, reads such a text back, and tells which statuses the queue
 * works on. The reverse lookup tries allStatuses against statusText, so the spellings stand only
 * in that switch.
 */
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin {

// Where a patient stands for one screening site.
enum class ScreeningStatus : std::uint8_t { satisfied, due, overdue, unknown, ordered, na };

// A status left out here would still have a text, but statusFromText could not read it back.
inline constexpr std::array<ScreeningStatus, 6> allStatuses{ScreeningStatus::satisfied, ScreeningStatus::due,
                                                            ScreeningStatus::overdue,   ScreeningStatus::unknown,
                                                            ScreeningStatus::ordered,   ScreeningStatus::na};

constexpr std::string_view statusText(ScreeningStatus s) {
  switch (s) {
    case ScreeningStatus::satisfied: return "satisfied";
    case ScreeningStatus::due: return "due";
    case ScreeningStatus::overdue: return "overdue";
    case ScreeningStatus::unknown: return "unknown";
    case ScreeningStatus::ordered: return "ordered";
    case ScreeningStatus::na: return "na";
  }
  // Reached only by a value cast from outside the enum.
  return {};
}

// The match is exact: "due" is read, while "Due" and an empty text give nullopt.
constexpr std::optional<ScreeningStatus> statusFromText(std::string_view text) {
  for (ScreeningStatus s : allStatuses)
    if (statusText(s) == text) return s;
  return std::nullopt;
}

// Actionable rows are the ones the queue works on: neither satisfied nor n/a.
constexpr bool isActionable(ScreeningStatus s) { return s != ScreeningStatus::satisfied && s != ScreeningStatus::na; }

}  // namespace tavrin
