/*
 * Builds FHIR R4 resources as JSON text by appending strings, with no document tree in between.
 * The public ResourceWriter methods share one path: start opens the object and gives it the next
 * id, JsonText members append fields in call order, and finish closes the object and hands it to
 * the sink. One flag in JsonText decides the commas. Text is escaped only where appendEscaped is
 * called; systems, codes, units and raw fragments go in as they are and must already be valid
 * there.
 */
#include "fhir_resources.h"

#include <cstdio>
#include <cstdlib>

#include "tavrin/patients/identity.h"

namespace tavrin::synthetic_fhir {
namespace {

constexpr const char* observationCategory = "http://terminology.hl7.org/CodeSystem/observation-category";
constexpr const char* conditionCategory = "http://terminology.hl7.org/CodeSystem/condition-category";
constexpr const char* conditionClinical = "http://terminology.hl7.org/CodeSystem/condition-clinical";
constexpr const char* conditionVerification = "http://terminology.hl7.org/CodeSystem/condition-ver-status";
constexpr const char* requestCategory = "http://terminology.hl7.org/CodeSystem/medicationrequest-category";
constexpr const char* drugForm = "http://terminology.hl7.org/CodeSystem/v3-orderableDrugForm";
constexpr const char* actCode = "http://terminology.hl7.org/CodeSystem/v3-ActCode";

// A CodeableConcept of one coding without display, as status elements carry.
std::string statusJson(const char* system, const char* code) {
  return std::string(R"({"coding":[{"system":")") + system + R"(","code":")" + code + R"("}]})";
}

std::string drugFormQuantity(int value, const MedicationOrder& order) {
  return R"({"value":)" + std::to_string(value) + R"(,"unit":")" + order.doseForm + R"(","system":")" + drugForm +
         R"(","code":")" + order.doseFormCode + R"("})";
}

// One dose is one unit of the order's form, so two a day reads "1 tablet by mouth twice a day"
// with frequency 2. The words cover one to three doses; a larger timesPerDay needs a word of its
// own here to agree with the coded frequency.
std::string dosageJson(const MedicationOrder& order) {
  const char* often = order.timesPerDay == 1 ? "once" : order.timesPerDay == 2 ? "twice" : "three times";
  return R"([{"text":"1 )" + std::string(order.doseForm) + " by mouth " + often + R"( a day",)" +
         R"("timing":{"repeat":{"frequency":)" + std::to_string(order.timesPerDay) +
         R"(,"period":1,"periodUnit":"d"}},"doseAndRate":[{"doseQuantity":)" + drugFormQuantity(1, order) + "}]}]";
}

// At one unit a dose, 90 days twice a day gives a quantity of 180; this must change together with
// the dose in dosageJson.
std::string dispenseJson(const MedicationOrder& order) {
  return R"({"numberOfRepeatsAllowed":)" + std::to_string(order.repeats) + R"(,"quantity":)" +
         drugFormQuantity(order.supplyDays * order.timesPerDay, order) + R"(,"expectedSupplyDuration":{"value":)" +
         std::to_string(order.supplyDays) + R"(,"unit":"days","system":")" + ucum + R"(","code":"d"}})";
}

}  // namespace

// Unsigned arithmetic wraps by definition, so a pair gives the same value on every run. The shifts
// carry high bits into the low ones, on which a small remainder depends. Changing a constant
// changes the choices made from the hash.
std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

std::string dateOf(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  return isoDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

std::string monthOf(std::chrono::sys_days day) { return dateOf(day).substr(0, 7); }

std::string dateTimeOf(std::chrono::sys_days day, int minutes, int offsetMinutes) {
  // The sign is printed by itself, so the parts come from the absolute value: -330 gives "-05:30",
  // where dividing the negative number would print further minus signs. The date is not carried
  // over, so minutes must stay within 0 to 1439.
  const int offset = std::abs(offsetMinutes);
  char time[32];
  std::snprintf(time, sizeof time, "T%02d:%02d:00%c%02d:%02d", minutes / 60, minutes % 60,
                offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return dateOf(day) + time;
}

void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
}

std::string conceptJson(const CodeText& c) {
  std::string out = R"({"coding":[{"system":")";
  out += c.system;
  out += R"(","code":")";
  out += c.code;
  out += R"(","display":")";
  appendEscaped(out, c.display);
  out += R"("}]})";
  return out;
}

std::string quantityJson(std::string_view value, std::string_view unit, std::string_view code) {
  // A fresh JsonText puts no comma before its first key, so the result is a bare member without
  // braces, the form observation expects.
  JsonText j;
  j.quantity("valueQuantity", value, unit, code);
  return j.text;
}

void JsonText::open() {
  text += '{';
  first = true;
}

void JsonText::close() {
  text += '}';
  first = false;
}

void JsonText::key(std::string_view name) {
  if (!first) text += ',';
  // Stays set until the value is written, so an object opened as the value starts without a comma.
  // Code that appends a value after key must clear it, or the next field would lack its comma.
  first = true;
  text += '"';
  text += name;
  text += "\":";
}

void JsonText::string(std::string_view name, std::string_view value) {
  key(name);
  text += '"';
  appendEscaped(text, value);
  text += '"';
  first = false;
}

void JsonText::raw(std::string_view name, std::string_view value) {
  key(name);
  text += value;
  first = false;
}

void JsonText::category(const char* system, const char* code) {
  key("category");
  text += R"([{"coding":[{"system":")";
  text += system;
  text += R"(","code":")";
  text += code;
  text += R"("}]}])";
  first = false;
}

void JsonText::quantity(std::string_view name, std::string_view value, std::string_view unit, std::string_view code) {
  key(name);
  text += R"({"value":)";
  text += value;
  text += R"(,"unit":")";
  text += unit;
  text += R"(","system":")";
  text += ucum;
  text += R"(","code":")";
  text += code;
  text += R"("})";
  first = false;
}

void ResourceWriter::observation(const CodeText& code, const char* category, const std::string& date,
                                 const std::string& value) {
  JsonText j = start("Observation");
  j.string("status", "final");
  j.category(observationCategory, category);
  j.raw("code", conceptJson(code));
  subject(j);
  j.string("effectiveDateTime", date);
  // The value brings its own key and so bypasses key(); the comma is written here, which is right
  // because other fields always come before it.
  if (!value.empty()) j.text += "," + value;
  finish(j, "Observation");
}

void ResourceWriter::procedure(const CodeText& code, const std::string& date) {
  JsonText j = start("Procedure");
  j.string("status", "completed");
  j.raw("code", conceptJson(code));
  subject(j);
  j.string("performedDateTime", date);
  finish(j, "Procedure");
}

void ResourceWriter::encounter(const CodeText& type, const std::string& date) { encounter(type, "AMB", date, date); }

void ResourceWriter::encounter(const CodeText& type, const char* actClass, const std::string& start,
                               const std::string& end) {
  JsonText j = this->start("Encounter");
  j.string("status", "finished");
  j.raw("class", std::string(R"({"system":")") + actCode + R"(","code":")" + actClass + R"("})");
  std::string types(1, '[');
  types += conceptJson(type);
  types += ']';
  j.raw("type", types);
  subject(j);
  j.raw("period", "{\"start\":\"" + start + "\",\"end\":\"" + end + "\"}");
  finish(j, "Encounter");
}

void ResourceWriter::condition(const CodeText& code, const char* category, const std::string& onset) {
  JsonText j = start("Condition");
  j.raw("clinicalStatus", statusJson(conditionClinical, "active"));
  j.raw("verificationStatus", statusJson(conditionVerification, "confirmed"));
  j.category(conditionCategory, category);
  j.raw("code", conceptJson(code));
  subject(j);
  j.string("onsetDateTime", onset);
  j.string("recordedDate", onset);
  finish(j, "Condition");
}

void ResourceWriter::serviceRequest(const CodeText& code, const std::string& authoredOn) {
  JsonText j = start("ServiceRequest");
  j.string("status", "active");
  j.string("intent", "order");
  j.raw("code", conceptJson(code));
  subject(j);
  j.string("authoredOn", authoredOn);
  finish(j, "ServiceRequest");
}

std::string ResourceWriter::medication(const CodeText& code) {
  JsonText j = start("Medication");
  j.raw("code", conceptJson(code));
  finish(j, "Medication");
  // start left this resource's id here, and the next resource overwrites it. Set the returned copy
  // as an order's medicationId to make medicationRequest refer to this resource.
  return lastId_;
}

void ResourceWriter::medicationRequest(const MedicationOrder& order) {
  JsonText j = start("MedicationRequest");
  j.string("status", "active");
  j.string("intent", "order");
  j.category(requestCategory, "community");
  // One of the two elements is written, never both: with an id, order.drug is not read.
  if (order.medicationId.empty()) j.raw("medicationCodeableConcept", conceptJson(order.drug));
  else j.raw("medicationReference", "{\"reference\":\"Medication/" + order.medicationId + "\"}");
  subject(j);
  j.string("authoredOn", order.authoredOn);
  j.raw("dosageInstruction", dosageJson(order));
  j.raw("dispenseRequest", dispenseJson(order));
  finish(j, "MedicationRequest");
}

JsonText ResourceWriter::start(const char* type) {
  JsonText j;
  j.text.reserve(640);
  j.open();
  j.string("resourceType", type);
  // One counter serves all resource types: for patient p1 an encounter and then an observation get
  // p1-1 and p1-2. Inserting a resource shifts the ids of those after it.
  lastId_ = patientId_ + "-" + std::to_string(++count_);
  j.string("id", lastId_);
  return j;
}

void ResourceWriter::subject(JsonText& j) { j.raw("subject", "{\"reference\":\"Patient/" + patientId_ + "\"}"); }

void ResourceWriter::finish(JsonText& j, const char* type) {
  j.close();
  // The sink gets a view into j, which ends with the calling method, so a sink that keeps the text
  // must copy it. The writer holds the sink by reference, so the sink must outlive it.
  sink_(type, j.text);
}

}  // namespace tavrin::synthetic_fhir
