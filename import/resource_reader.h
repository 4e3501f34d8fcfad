#pragma once
// The elements of one FHIR resource that the panel keeps, read with
// simdjson's On-Demand API in one pass over the resource's fields. Texts are
// views into the parsed document (or its string buffer): valid until the
// parser reads the next document.
#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coding_table.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::importer {

// A date or dateTime as written, with the element's name for messages.
struct DateText {
  std::string_view text;
  const char* element = "";
};

// A MedicationRequest's dosage and dispense elements that say how long it
// lasts, as written.
struct SupplyRead {
  bool present = false;
  int dosages = 0;        // dosageInstruction entries: one is read
  int dosesAndRates = 0;  // the dosage's doseAndRate entries: one is read
  std::optional<double> daysSupplied, quantity, dose, frequency, frequencyMax, period;
  std::string_view periodUnit;
  int timesOfDay = 0;
  int refills = 0;
  DateText boundsStart, boundsEnd, validityStart;
};

struct ResourceRead {
  record::ResourceType type = record::ResourceType::Observation;
  std::string_view id;
  // Patient
  std::string_view family;
  std::string given;  // the given names joined by a space
  std::string_view mrn;
  DateText birthDate;
  std::string_view gender;
  std::string_view sexCode;       // the US Core sex extension's code (valueCode or valueCoding), as written
  std::string_view sexValueCode;  // its valueCode only
  std::string_view clinician;
  std::string_view organization;
  // Every other kept type
  std::string_view subject;  // the patient reference as written
  std::string_view status;
  std::string_view verification;
  std::string_view intent;
  std::vector<std::uint32_t> code, category, bodySite, valueCodes;  // coding ids
  std::string_view medicationReference;  // a MedicationRequest's medication, named by reference
  // Its contained Medications' codes, by id: what a reference "#id" names.
  std::vector<std::pair<std::string_view, std::vector<std::uint32_t>>> containedMedications;
  bool hasQuantity = false;
  double quantityValue = 0;
  std::int64_t quantityUnit = -1;  // a coding: system, code, display = Quantity.unit (else its code)
  std::string_view valueText;
  DateText valueDate;  // valueDateTime, also kept as valueText
  bool hasValue = false;
  DateText whenStart, whenEnd, abatementStart, abatementEnd;
  record::AgeSpan whenAge, abatementAge;  // an Age or Range of Ages given for the date
  SupplyRead supply;
  std::int64_t unknownCoding = -1;  // the first coding whose code system is not a known one

  void clear(record::ResourceType t);
};

// JSON errors stop the reading; an element of an unexpected type is ignored.
bool isJsonError(simdjson::error_code error);

class ResourceReader {
 public:
  explicit ResourceReader(CodingTable& codings) : codings_(codings) {}
  // Reads the fields of a resource of a kept type (its type found by the
  // caller, the object rewound to its start) into `out`.
  simdjson::error_code read(simdjson::ondemand::object& resource, record::ResourceType type, ResourceRead& out);
  // Reads a Medication's id and code into `out` (its type left a
  // MedicationRequest's): what a request that names it by reference means.
  simdjson::error_code readMedication(simdjson::ondemand::object& resource, ResourceRead& out);

 private:
  simdjson::error_code patientField(std::string_view key, simdjson::ondemand::value& value, ResourceRead& out);
  simdjson::error_code factField(std::string_view key, simdjson::ondemand::value& value, ResourceRead& out);
  simdjson::error_code coding(simdjson::ondemand::value& value, std::vector<std::uint32_t>& ids, ResourceRead& out);
  simdjson::error_code codeableConcept(simdjson::ondemand::value& value, std::vector<std::uint32_t>& ids,
                                       ResourceRead& out);
  simdjson::error_code codeableConcepts(simdjson::ondemand::value& value, std::vector<std::uint32_t>& ids,
                                        ResourceRead& out);
  simdjson::error_code humanName(simdjson::ondemand::value& value, std::string_view& use, std::string_view& family,
                                 std::string& given);

  CodingTable& codings_;
  std::string givenScratch_;
  bool officialName_ = false;
  bool namesSeen_ = false;
  bool mrnTyped_ = false;
};

}  // namespace tavrin::importer
