#pragma once
// Lung cancer screening from a record as of a day: USPSTF 2021 eligibility (age 50–80, at least
// 20 pack-years, a current smoker or one who quit within 15 years) by tavrin/risk's
// uspstfLdctEligibility, and the latest low-dose CT of the chest.
#include <cstdint>
#include <string>

#include "day_logic.h"

namespace tavrin::measures {

struct LungAssessment {
  bool birthDateKnown = false;
  AgeRange age;  // at the as-of day
  Truth eligible = Truth::uncertain;
  std::string reason;   // e.g. "current smoker, 30 pack-years", "never smoker"
  std::string missing;  // when uncertain: the fact the record lacks, e.g. "pack-years"
  const record::Fact* smoking = nullptr;
  const record::Fact* packYears = nullptr;
  const record::Fact* quit = nullptr;
  const record::Fact* lastLdct = nullptr;  // the latest low-dose CT on or before the as-of day
  DayPoint ldctDate;
};

LungAssessment assessLung(const record::PatientRecord& patient, std::int32_t asOfDay);

}  // namespace tavrin::measures
