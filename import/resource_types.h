#pragma once
// The resource types the panel keeps and their names in FHIR. A type's
// position in this table is its number in panel stores: new types go at the
// end.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrin/record/patient_record.h"

namespace tavrin::importer {

inline constexpr std::array<std::string_view, 10> keptTypeNames = {
    "Patient",          "Encounter",         "Condition",     "Procedure",      "Observation",
    "DiagnosticReport", "MedicationRequest", "DeviceRequest", "ServiceRequest", "Coverage",
};

constexpr std::string_view typeName(record::ResourceType type) { return keptTypeNames[static_cast<std::size_t>(type)]; }

constexpr std::optional<record::ResourceType> keptType(std::string_view name) {
  for (std::size_t i = 0; i < keptTypeNames.size(); ++i) {
    if (keptTypeNames[i] == name) return static_cast<record::ResourceType>(i);
  }
  return std::nullopt;
}

// The name of a type's number in a panel store; empty for a number this
// version does not know.
constexpr std::string_view storedTypeName(std::int64_t stored) {
  return stored >= 0 && static_cast<std::size_t>(stored) < keptTypeNames.size()
             ? keptTypeNames[static_cast<std::size_t>(stored)]
             : std::string_view();
}

// The record's enumeration follows the table.
constexpr bool tableFollowsRecord() {
  for (std::size_t i = 0; i < keptTypeNames.size(); ++i) {
    if (keptType(keptTypeNames[i]) != static_cast<record::ResourceType>(i)) return false;
  }
  return typeName(record::ResourceType::Patient) == "Patient" && typeName(record::ResourceType::Coverage) == "Coverage";
}
static_assert(tableFollowsRecord());

}  // namespace tavrin::importer
