#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrin/base/inline_list.h"
#include "tavrin/base/text_arena.h"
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

// What the row stream drew for the texts that are composed on first read.
struct RowDraws {
  std::uint8_t evidence = 0;      // evidenceDrawn* bits: which optional evidence entries were drawn
  std::uint8_t skinEpisodes = 0;  // SKIN's sunburn episodes, 1–6; 0 when not drawn
  std::uint8_t packYears = 0;     // LUNG pack-years drawn for a chart without them; 0 when not drawn
};

inline constexpr std::uint8_t evidenceDrawnReport = 1;   // the questionnaire or portal entry
inline constexpr std::uint8_t evidenceDrawnSite = 2;     // the site's own entry
inline constexpr std::uint8_t evidenceDrawnScanned = 4;  // the scanned report

// One patient × site row. Statuses, dates, scores and draws are set when the
// panel is built. Texts that only depend on the patient index or the site are
// read from the shared constant tables; texts composed for this row (risk
// context, evidence, why-due, drill-down) are composed on first read from the
// row's values, its draws and the patient synthesised again from index and
// seed, then kept in the arena. Reading a row therefore writes its cache: the
// rows of one arena must be read from one thread at a time.
struct QueueRow {
  std::string_view id;
  const ScreeningSite* site = nullptr;
  TextArena* arena = nullptr;  // where composed texts are kept; outlives the row
  std::uint32_t seed = 0;
  std::int16_t patientIndex = 0;
  std::uint8_t age = 0;
  char sex = 'M';
  ScreeningStatus status = ScreeningStatus::na;
  std::uint8_t priorityScore = 0;
  RowDraws draws;
  DateText dueBy;
  DateText lastEvidenceOn;
  DateText lastEncounter;
  std::optional<std::string_view> naRegistryReason;  // absent when empty

  std::string_view riskContext() const;
  InlineList<const EvidenceSource*, 4> evidenceSources() const;
  const WhyDue* whyDue() const;                            // absent when null
  const CalculatorDrilldown* calculatorDrilldown() const;  // absent when null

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

 private:
  enum ComposedPart : std::uint8_t { riskContextPart = 1, evidencePart = 2, whyDuePart = 4, drilldownPart = 8 };
  mutable std::uint8_t composed_ = 0;  // ComposedPart bits
  mutable std::string_view riskContext_;
  mutable InlineList<const EvidenceSource*, 4> evidence_;
  mutable const WhyDue* whyDue_ = nullptr;
  mutable const CalculatorDrilldown* drilldown_ = nullptr;
};

}  // namespace tavrin
