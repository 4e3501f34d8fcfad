#pragma once
// A clinic's own patients as read from a FHIR R4 export: one record per
// patient with the facts the measures and the views read, each kept with the
// codes, statuses and dates as the export wrote them and where it came from.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrin/record/fhir_date.h"

namespace tavrin::record {

enum class ResourceType : std::uint8_t {
  Patient,
  Encounter,
  Condition,
  Procedure,
  Observation,
  DiagnosticReport,
  MedicationRequest,
  DeviceRequest,
  ServiceRequest,
  Coverage,
};

struct Coding {
  std::string system;  // as written, e.g. "http://loinc.org"
  std::string code;
  std::string display;
};

struct Quantity {
  double value = 0;
  std::string unit;    // Quantity.unit, else its code
  std::string system;  // usually UCUM
  std::string code;
};

// Where a fact was read: the export's file (an index into the panel's file
// names), the line it starts on (1-based) and, inside a Bundle, the entry's
// position (1-based; 0 for a line of Bulk Data NDJSON).
struct Source {
  std::uint32_t file = 0;
  std::uint32_t line = 0;
  std::uint32_t entry = 0;
};

// What a MedicationRequest says of how long it lasts, as written: the
// inputs of its medication period (days supplied, else quantity over the
// daily dose, times one plus the refills; from the dosing bounds' start,
// else authoredOn, else the validity period's start).
struct MedicationSupply {
  bool ambiguous = false;              // more than one dosage or dose: which one is meant is unknown
  std::optional<double> daysSupplied;  // dispenseRequest.expectedSupplyDuration, in days
  std::optional<double> quantity;      // dispenseRequest.quantity.value
  std::optional<double> dose;          // the one dosage's one dose: doseQuantity, or doseRange.high
  std::optional<double> frequency;     // timing.repeat.frequencyMax, else frequency
  std::optional<double> period;        // timing.repeat.period, in periodUnit
  std::string periodUnit;
  int timesOfDay = 0;               // timing.repeat.timeOfDay entries
  int refills = 0;                  // dispenseRequest.numberOfRepeatsAllowed
  FhirDate boundsStart, boundsEnd;  // timing.repeat.boundsPeriod
  FhirDate validityStart;           // dispenseRequest.validityPeriod.start
};

// One clinical resource of a patient. Which element fills each field:
// - code: Condition/Procedure/Observation/DiagnosticReport/ServiceRequest.code,
//   Encounter.type, MedicationRequest.medicationCodeableConcept,
//   DeviceRequest.codeCodeableConcept, Coverage.type (all codings of it);
// - status: .status; for Condition the clinicalStatus code;
// - verification: Condition.verificationStatus code (empty when absent);
// - when: Encounter.period, Condition.onset[x], Procedure.performed[x],
//   Observation/DiagnosticReport.effective[x], *Request.authoredOn,
//   Coverage.period; an Age or Range of Ages in `when.age`;
// - valueCodes: Observation.valueCodeableConcept codings, or
//   Encounter.hospitalization.dischargeDisposition codings;
// - hasValue: Observation.value[x] present in any form.
struct Fact {
  ResourceType type = ResourceType::Observation;
  std::string id;
  std::string status;
  std::string verification;
  std::string intent;
  std::vector<Coding> code;
  std::vector<Coding> category;
  std::vector<Coding> bodySite;
  std::vector<Coding> valueCodes;
  std::optional<Quantity> valueQuantity;
  std::string valueText;  // valueString, valueBoolean ("true"/"false"), valueDateTime, valueInteger as written
  bool hasValue = false;
  TimeSpan when;
  TimeSpan abatement;                              // Condition.abatement[x]
  std::shared_ptr<const MedicationSupply> supply;  // a MedicationRequest's, when it says any
  Source source;
};

struct PatientRecord {
  std::string id;  // Patient.id as in the export
  std::string family;
  std::string given;  // given names joined by a space
  std::string mrn;    // the identifier typed MR, else the first identifier's value
  FhirDate birthDate;
  std::string gender;        // administrative gender as written
  std::string sexExtension;  // the US Core sex extension's valueCode as written, which the measures read
  char sex = 'U';            // 'F', 'M' or 'U': the US Core sex extension where present, else gender
  std::string clinician;     // generalPractitioner display
  std::string organization;  // managingOrganization display
  Source source;
  std::vector<Fact> facts;  // in the export's order
};

// An imported panel: its patients in the export's order and the file names
// that the facts' sources point at.
struct RecordPanel {
  std::string name;
  std::vector<std::string> files;
  std::vector<PatientRecord> patients;
};

}  // namespace tavrin::record
