#pragma once
// What the synthetic FHIR export is written with: codes as data, date texts,
// a fixed hash for its choices, and a writer of one patient's resources that
// numbers their ids after the patient's.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "fhir_export.h"

namespace tavrin::synthetic_fhir {

struct CodeText {
  const char* system;
  const char* code;
  const char* display;
};

inline constexpr const char* loinc = "http://loinc.org";
inline constexpr const char* snomed = "http://snomed.info/sct";
inline constexpr const char* icd10cm = "http://hl7.org/fhir/sid/icd-10-cm";
inline constexpr const char* rxnorm = "http://www.nlm.nih.gov/research/umls/rxnorm";
inline constexpr const char* ucum = "http://unitsofmeasure.org";

// A cheap, fixed mix of the patient's number and a counter: reproducible and
// independent of the panel's own random streams.
std::uint32_t mix(std::uint32_t a, std::uint32_t b);

std::string dateOf(std::chrono::sys_days day);   // 2026-03-04
std::string monthOf(std::chrono::sys_days day);  // 2026-03
// 2026-03-04T09:15:00-05:00: `minutes` after local midnight, the clock
// `offsetMinutes` ahead of UTC.
std::string dateTimeOf(std::chrono::sys_days day, int minutes, int offsetMinutes);

void appendEscaped(std::string& out, std::string_view text);
std::string conceptJson(const CodeText& c);
// The value element "valueQuantity":{…} with a UCUM unit.
std::string quantityJson(std::string_view value, std::string_view unit, std::string_view code);

// A small writer of one JSON object per resource: fields are appended in
// order, strings escaped.
struct JsonText {
  std::string text;
  bool first = true;

  void open();
  void close();
  void key(std::string_view name);
  void string(std::string_view name, std::string_view value);
  void raw(std::string_view name, std::string_view value);
  void category(const char* system, const char* code);
  void quantity(std::string_view name, std::string_view value, std::string_view unit, std::string_view code);
};

// A medication order with its dosage and supply, as a prescriber writes it.
struct MedicationOrder {
  CodeText drug;
  std::string medicationId;  // a Medication resource naming the drug; empty: coded inline
  std::string authoredOn;
  int timesPerDay = 1;
  const char* doseForm = "tablet";  // the unit of one dose, e.g. "tablet"
  const char* doseFormCode = "TAB";
  int supplyDays = 90;
  int repeats = 0;
};

// Writes one patient's resources, numbering their ids after the patient's.
class ResourceWriter {
 public:
  ResourceWriter(const ResourceSink& sink, std::string patientId) : sink_(sink), patientId_(std::move(patientId)) {}

  // `value` is the value element as a JSON member ("valueQuantity":{…}), or empty.
  void observation(const CodeText& code, const char* category, const std::string& date, const std::string& value);
  void procedure(const CodeText& code, const std::string& date);
  // An ambulatory visit on one day.
  void encounter(const CodeText& type, const std::string& date);
  // `actClass` is the v3 ActCode of the setting: AMB, HH (home), VR (virtual).
  void encounter(const CodeText& type, const char* actClass, const std::string& start, const std::string& end);
  // An active, confirmed condition; `category` is a condition-category code.
  void condition(const CodeText& code, const char* category, const std::string& onset);
  void serviceRequest(const CodeText& code, const std::string& authoredOn);
  // A Medication resource of its own; returns its id.
  std::string medication(const CodeText& code);
  void medicationRequest(const MedicationOrder& order);

 private:
  JsonText start(const char* type);
  void subject(JsonText& j);
  void finish(JsonText& j, const char* type);

  const ResourceSink& sink_;
  std::string patientId_;
  std::string lastId_;
  int count_ = 0;
};

}  // namespace tavrin::synthetic_fhir
