#pragma once
// The rows an import writes: plain records of views, packed into batches by
// the reading thread and written by the writing thread.
#include <cstdint>
#include <string_view>

#include "tavrin/record/patient_record.h"

namespace tavrin::importer {

struct PatientRow {
  std::uint32_t key = 0;
  std::string_view id, family, given, mrn, birthDate, gender;
  char sex = 'U';
  std::string_view clinician, organization;
  record::Source at;
  std::string_view sexExtension;  // the US Core sex extension's valueCode
};

struct FactRow {
  std::int64_t seq = 0;
  std::uint32_t patientKey = 0;
  record::ResourceType type = record::ResourceType::Observation;
  std::string_view id, status, verification, intent;
  std::string_view code, valueCodes, category, bodySite;  // coding ids as LEB128 varints
  bool hasQuantity = false;
  double quantityValue = 0;
  std::int64_t quantityUnit = -1;  // a coding id; -1 without a unit
  std::string_view valueText;
  int flags = 0;  // factHasValue, factWhenIsDateTime, factAbatementIsDateTime
  std::string_view whenStart, whenEnd, abatementStart, abatementEnd;  // a dateTime's end is left empty
  record::Source at;
  std::string_view whenAge, abatementAge, supply;  // fact_extras texts
};

}  // namespace tavrin::importer
