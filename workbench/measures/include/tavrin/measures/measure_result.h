#pragma once
// What a measure says of one patient for one measurement period, and the
// worklist row built from it as of a date.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

enum class MeasureId : std::uint8_t { breast, colorectal, cervical, lung };

inline constexpr MeasureId allMeasures[] = {MeasureId::breast, MeasureId::colorectal, MeasureId::cervical,
                                            MeasureId::lung};

std::string_view measureName(MeasureId id);  // "breast", "colorectal", "cervical", "lung"
std::optional<MeasureId> measureFromName(std::string_view name);

// A measurement period of whole days, both ends included.
struct MeasurePeriod {
  std::int32_t firstDay = 0;  // day numbers (tavrin/record/fhir_date.h)
  std::int32_t lastDay = 0;
  static MeasurePeriod calendarYear(int year);
};

struct MeasureResult {
  bool initialPopulation = false;
  bool denominator = false;
  bool denominatorExclusion = false;
  bool numerator = false;
  // Why the patient is or is not counted, in words, e.g. "age 41 at the end of the period (42–74)",
  // "bilateral mastectomy", "mammogram 2025-03-02".
  std::string reason;
  const record::Fact* evidence = nullptr;   // the fact that satisfied the numerator
  const record::Fact* exclusion = nullptr;  // the fact behind the exclusion
  // For lung (and where a measure cannot decide): the missing fact, e.g. "pack-years".
  std::string unknownBecause;
};

}  // namespace tavrin::measures
