/*
 * Builds one patient's export as NDJSON text, with each resource formatted from a fixed template
 * and appended to the caller's string as one line. Every varying value is arithmetic on the
 * patient index and the loop counters, with no clock or random source, so the same index gives the
 * same bytes. The patient's id is made first and written into every later resource as its
 * reference, and each encounter's id and start time go on into its observations. Ids and
 * timestamps come from two small helpers, which keep ids distinct across resource types and dates
 * inside the calendar.
 */
#include "synthetic_export.h"

#include <cstdio>

namespace tavrin::importer::testing {
namespace {

// Packs the three numbers into the id in hex, so resources differ in id as long as one number
// differs. The caller gives each resource type its own kind, which lets counters restart at 0 per
// type. For example, uuid(2, 5, 83) gives 00000005-0002-4000-8000-000000000053, 36 characters plus
// the terminator.
std::string uuid(int kind, int patient, int item) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-4000-8000-%012x", patient, kind, item);
  return text;
}

// Day 400 becomes 2011-03-09: one year of 336 days, then 64 days, which is two months and eight
// days. Hours run from 8 to 16 and wrap after 540 minutes, so a time never crosses midnight;
// minute 121 is 10:01. The day must not be negative, or month and day could fall below 1.
std::string dateTime(int day, int minute) {
  // Days from 2010-01-01 in 28-day months of a 12-month year: valid dates only.
  const int year = 2010 + day / 336, month = day % 336 / 28 + 1, dayOfMonth = day % 28 + 1;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00-05:00", year, month, dayOfMonth, 8 + minute / 60 % 9,
                minute % 60);
  return text;
}

// The unit is written twice in an observation, as its display text and as its code, so it has to
// be a valid code in the units system.
struct Vital {
  const char* code;
  const char* display;
  const char* unit;
  double base;
};
// Each encounter writes one observation per row, so a new row adds 14 lines per patient. The
// values vary independently, and body mass index is not computed from height and weight.
constexpr Vital vitals[] = {
    {"8302-2", "Body Height", "cm", 160},        {"29463-7", "Body Weight", "kg", 70},
    {"39156-5", "Body mass index", "kg/m2", 25}, {"8867-4", "Heart rate", "/min", 70},
    {"9279-1", "Respiratory rate", "/min", 14},  {"8310-5", "Body temperature", "Cel", 36.6},
};

}  // namespace

// Keeps what is already in the string, so calls with successive indexes build one export. An index
// must be non-negative and used once per export, since repeating it repeats every id.
void appendSyntheticPatient(std::string& out, int index) {
  const std::string patient = uuid(0, index, 0);
  const char* sex = index % 2 ? "female" : "male";
  // Shared by all the resources below. snprintf cuts off text that doesn't fit, and the lost
  // newline would join two resources, so a longer template may need a larger buffer.
  char line[4096];
  // The remainders keep birth dates valid, in the years 1940 to 1999 and on days 1 to 28: index 61
  // is born 1941-02-06.
  std::snprintf(
      line, sizeof line,
      R"J({"resourceType":"Patient","id":"%s","meta":{"profile":["http://hl7.org/fhir/us/core/StructureDefinition/us-core-patient"]},)J"
      R"J("extension":[{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-birthsex","valueCode":"%s"}],)J"
      R"J("identifier":[{"system":"https://example.org/ids","value":"%s"},{"type":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v2-0203","code":"MR","display":"Medical Record Number"}],"text":"Medical Record Number"},"system":"http://hospital.example.org","value":"MRN%07d"}],)J"
      R"J("name":[{"use":"official","family":"Testperson%d","given":["Alex","Sam"],"prefix":["Mx."]}],)J"
      R"J("telecom":[{"system":"phone","value":"555-000-%04d","use":"home"}],"gender":"%s","birthDate":"%04d-%02d-%02d",)J"
      R"J("address":[{"line":["%d Example Street"],"city":"Springfield","state":"MA","postalCode":"01000","country":"US"}],)J"
      R"J("generalPractitioner":[{"reference":"Practitioner/pr-%d","display":"Dr. Example %d"}],"managingOrganization":{"reference":"Organization/org-1","display":"Example Clinic"}})J"
      "\n",
      patient.c_str(), index % 2 ? "F" : "M", patient.c_str(), index, index, index % 10000, sex, 1940 + index % 60,
      index % 12 + 1, index % 28 + 1, index, index % 40, index % 40);
  out += line;

  // Runs on across encounters, from 0 to 83. Restarting it for each encounter would repeat
  // observation ids.
  int item = 0;
  for (int e = 0; e < 14; ++e) {
    // Visits are 97 days apart until the remainder wraps, so they are not always in date order:
    // index 700 starts on days 4900, 4997 and 94.
    const int day = (index * 7 + e * 97) % 5000;
    const std::string encounter = uuid(1, index, e);
    const std::string start = dateTime(day, e * 7), end = dateTime(day, e * 7 + 30);
    std::snprintf(
        line, sizeof line,
        R"J({"resourceType":"Encounter","id":"%s","meta":{"profile":["http://hl7.org/fhir/us/core/StructureDefinition/us-core-encounter"]},)J"
        R"J("identifier":[{"use":"official","system":"https://github.com/synthetichealth/synthea","value":"%s"}],"status":"finished",)J"
        R"J("class":{"system":"http://terminology.hl7.org/CodeSystem/v3-ActCode","code":"AMB"},)J"
        R"J("type":[{"coding":[{"system":"http://snomed.info/sct","code":"185349003","display":"Encounter for check up (procedure)"}],"text":"Encounter for check up (procedure)"}],)J"
        R"J("subject":{"reference":"Patient/%s","display":"Patient %d"},)J"
        R"J("participant":[{"type":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-ParticipationType","code":"PPRF","display":"primary performer"}],"text":"primary performer"}],"period":{"start":"%s","end":"%s"},"individual":{"reference":"Practitioner/pr-%d","display":"Dr. Example %d"}}],)J"
        R"J("period":{"start":"%s","end":"%s"},"location":[{"location":{"reference":"Location/loc-1","display":"Example Clinic"}}],)J"
        R"J("serviceProvider":{"reference":"Organization/org-1","display":"Example Clinic"}})J"
        "\n",
        encounter.c_str(), encounter.c_str(), patient.c_str(), index, start.c_str(), end.c_str(), index % 40,
        index % 40, start.c_str(), end.c_str());
    out += line;
    for (const Vital& vital : vitals) {
      // The id takes the counter before the increment and the value below takes it after. The
      // value is the base plus 0 to 8 in steps of 0.5, so the first height of index 0 is 160 + 1 *
      // 0.5 = 160.5.
      const std::string id = uuid(2, index, item++);
      std::snprintf(
          line, sizeof line,
          R"J({"resourceType":"Observation","id":"%s","meta":{"profile":["http://hl7.org/fhir/StructureDefinition/vitalsigns"]},"status":"final",)J"
          R"J("category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"vital-signs","display":"Vital signs"}]}],)J"
          R"J("code":{"coding":[{"system":"http://loinc.org","code":"%s","display":"%s"}],"text":"%s"},)J"
          R"J("subject":{"reference":"Patient/%s"},"encounter":{"reference":"Encounter/%s"},)J"
          R"J("effectiveDateTime":"%s","issued":"%s",)J"
          R"J("valueQuantity":{"value":%.1f,"unit":"%s","system":"http://unitsofmeasure.org","code":"%s"}})J"
          "\n",
          id.c_str(), vital.code, vital.display, vital.display, patient.c_str(), encounter.c_str(), start.c_str(),
          start.c_str(), vital.base + (index + item) % 17 * 0.5, vital.unit, vital.unit);
      out += line;
    }
  }
  // Only the last condition is resolved, and only it gets an abatement date; the others pass an
  // empty string, which leaves the field out of the JSON. The temporary strings behind the c_str()
  // calls live until snprintf returns.
  for (int c = 0; c < 3; ++c) {
    const std::string id = uuid(3, index, c);
    std::snprintf(
        line, sizeof line,
        R"J({"resourceType":"Condition","id":"%s","clinicalStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/condition-clinical","code":"%s"}]},)J"
        R"J("verificationStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/condition-ver-status","code":"confirmed"}]},)J"
        R"J("category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/condition-category","code":"encounter-diagnosis"}]}],)J"
        R"J("code":{"coding":[{"system":"http://snomed.info/sct","code":"%s","display":"Condition %d"}]},)J"
        R"J("subject":{"reference":"Patient/%s"},"onsetDateTime":"%s"%s})J"
        "\n",
        id.c_str(), c == 2 ? "resolved" : "active",
        c == 0   ? "44054006"
        : c == 1 ? "38341003"
                 : "195662009",
        c, patient.c_str(), dateTime((index + c * 400) % 5000, c).c_str(),
        c == 2 ? (R"J(,"abatementDateTime":")J" + dateTime((index + 900) % 5000, 0) + "\"").c_str() : "");
    out += line;
  }
  // Start and end use the same day expression with minutes 0 and 45, so each procedure runs from
  // 08:00 to 08:45. For index 0 the second falls on day 700, which is 2012-02-01.
  for (int p = 0; p < 2; ++p) {
    const std::string id = uuid(4, index, p);
    std::snprintf(
        line, sizeof line,
        R"J({"resourceType":"Procedure","id":"%s","status":"completed","code":{"coding":[{"system":"http://snomed.info/sct","code":"%s","display":"Procedure"}]},)J"
        R"J("subject":{"reference":"Patient/%s"},"performedPeriod":{"start":"%s","end":"%s"}})J"
        "\n",
        id.c_str(), p == 0 ? "73761001" : "430193006", patient.c_str(),
        dateTime((index * 3 + p * 700) % 5000, 0).c_str(), dateTime((index * 3 + p * 700) % 5000, 45).c_str());
    out += line;
  }
  // A claim names its person under "patient" where the other resources use "subject".
  std::snprintf(
      line, sizeof line,
      R"J({"resourceType":"Claim","id":"%s","status":"active","patient":{"reference":"Patient/%s"},"total":{"value":129.16,"currency":"USD"}})J"
      "\n",
      uuid(5, index, 0).c_str(), patient.c_str());
  out += line;
}

}  // namespace tavrin::importer::testing
