#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/base/inline_list.h"

namespace tavrin {

struct HepaticLabs {
  int astUPerL;
  int altUPerL;
  int platelets10e9PerL;
};

struct ChartRecord {
  std::string_view smokingStatus;  // "never", "former" or "current"
  std::optional<int> packYears;
  std::optional<int> yearsSinceQuit;
  std::string_view alcoholUse;  // "none", "light", "moderate" or "heavy"
  double bmi = 0;
  InlineList<std::string, 2> familyCancerHistory;  // composed from drawn relatives and ages
  InlineList<std::string_view, 4> personalRiskNotes;
  std::optional<std::string_view> geneticTestingNote;
  InlineList<std::string_view, 5> comorbidities;
  std::optional<HepaticLabs> hepaticLabs;  // absent, not zero, when the chart has none
};

struct Patient {
  std::string_view id;
  std::string_view givenName;
  std::string_view familyName;
  std::string_view mrn;
  std::string birthDate;
  int age = 0;
  char sex = 'M';  // 'F' or 'M'
  std::string_view pcpName;
  ChartRecord ehr;
};

constexpr std::string_view sexText(char sex) { return sex == 'F' ? "F" : "M"; }

Patient synthesizePatient(int index, std::uint32_t seed);
// The same patient with an empty chart: what the patient stream alone gives.
Patient synthesizePatientWithoutChart(int index, std::uint32_t seed);
ChartRecord synthesizeChart(int index, std::uint32_t seed, int age, char sex);

}  // namespace tavrin
