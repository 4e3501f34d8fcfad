#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrin/base/inline_list.h"
#include "tavrin/patients/identity.h"
#include "tavrin/registry/screening_status.h"
#include "tavrin/registry/site_registry.h"

namespace tavrin {

struct CalculatorDrilldown;  // built by the risk layer

// A year-month-day text kept in place; an empty value stands for null.
struct DateText {
  std::array<char, 10> chars{};
  constexpr bool isNull() const { return chars[0] == 0; }
  constexpr std::optional<std::string_view> text() const {
    if (isNull()) return std::nullopt;
    return std::string_view(chars.data(), chars.size());
  }
};

DateText makeDateText(int year, int month, int day);

enum class EvidenceConfidence : std::uint8_t { structured, patientReported, unknown };

constexpr std::string_view confidenceText(EvidenceConfidence c) {
  switch (c) {
    case EvidenceConfidence::structured: return "structured";
    case EvidenceConfidence::patientReported: return "patient_reported";
    case EvidenceConfidence::unknown: return "unknown";
  }
  return {};
}

struct EvidenceSource {
  EvidenceConfidence confidence;
  std::string_view summary;
  std::optional<std::string_view> loincCode;
  DateText observedOn;
};

// The narrative is kept in two parts: the patient's own opening ("Ana R., 79")
// and a closing shared by every row of the same site, sex and reason.
struct WhyDue {
  std::string_view narrativeHead;
  std::string_view narrativeTail;
  std::span<const std::string_view> criteriaMet;
  std::string_view guidelineCitation;

  std::string narrative() const {
    std::string text;
    text.reserve(narrativeHead.size() + narrativeTail.size());
    return text.append(narrativeHead).append(narrativeTail);
  }
};

// One patient × site row. Texts that only depend on the patient index or the
// site are read from the shared constant tables through the accessors; texts
// composed for this row live in the panel's arena.
struct QueueRow {
  std::string_view id;
  const ScreeningSite* site = nullptr;
  std::int16_t patientIndex = 0;
  std::uint8_t age = 0;
  char sex = 'M';
  ScreeningStatus status = ScreeningStatus::na;
  std::uint8_t priorityScore = 0;
  DateText dueBy;
  DateText lastEvidenceOn;
  DateText lastEncounter;
  std::string_view riskContext;
  InlineList<const EvidenceSource*, 4> evidenceSources;      // shared constants, or arena entries
  const WhyDue* whyDue = nullptr;                            // absent when null
  const CalculatorDrilldown* calculatorDrilldown = nullptr;  // absent when null
  std::optional<std::string_view> naRegistryReason;          // absent when empty

  std::string_view patientId() const { return patientIdFor(patientIndex); }
  std::string_view patientName() const { return patientNameFor(patientIndex); }
  std::string_view mrn() const { return patientMrnFor(patientIndex); }
  std::string_view siteCode() const { return site->code; }
  std::string_view siteLabel() const { return site->label; }
  std::string_view guidelineRef() const;
  std::optional<std::string_view> uspstfGrade() const { return site->uspstfGrade; }
  std::optional<int> uspstfYear() const { return site->uspstfYear; }
  std::string_view calculatorName() const { return site->calculatorName; }
  std::string_view calculatorOrganization() const { return site->calculatorOrganization; }
  std::optional<std::string_view> calculatorUrl() const { return site->calculatorUrl; }
  std::string_view department() const { return departmentNames[patientIndex % 5]; }
  std::string_view pcpName() const { return clinicianNames[patientIndex % 7]; }
};

}  // namespace tavrin
