/*
 * Walks a FHIR resource's JSON once, front to back, and fills a ResourceRead. read() clears the
 * record, then hands the fields one by one to patientField() or factField(), which branch on the
 * field's name and pass the value to helpers for dates, ages, quantities, references and codes.
 * Codings go into the shared CodingTable and the record keeps their ids. An element of the wrong
 * type is passed over, while broken JSON ends the read; isJsonError() draws that line. On-Demand
 * values can be read only while the parser stands at them, so a value is used as soon as it is
 * met.
 */
#include "resource_reader.h"

#include <cmath>

namespace tavrin::importer {
namespace {

namespace od = simdjson::ondemand;
using record::ResourceType;
using simdjson::error_code;
using simdjson::SUCCESS;

// Compared whole with an extension's url, so a url with a version or anything else appended does
// not match.
constexpr std::string_view usCoreSex = "http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex";

// Leaves the enclosing function on a JSON error only; a wrong type is dropped and the next
// statement runs. The do-while makes it one statement, so it can stand unbraced in the if/else
// chains below.
#define TAVRIN_TRY(expression)                                          \
  do {                                                                  \
    if (const error_code e_ = (expression); isJsonError(e_)) return e_; \
  } while (false)

// Reads an element of the type asked for; one of another type is skipped.
#define TAVRIN_GET_OR_SKIP(expression)      \
  if (const error_code e_ = (expression)) { \
    if (isJsonError(e_)) return e_;         \
    continue;                               \
  }

// Assigns only on success, so a value that is not a string leaves the caller's text as it was. The
// type error is still returned, for the caller to pass over or hand on.
error_code text(od::value& value, std::string_view& out) {
  std::string_view s;
  const error_code e = value.get_string().get(s);
  if (e == SUCCESS) out = s;
  return e;
}

// The element name is set only together with a text, so the two belong to the same element. The
// pointer is stored, not the characters, so the name has to outlive the record; the callers here
// pass string literals.
error_code date(od::value& value, DateText& out, const char* element) {
  const error_code e = text(value, out.text);
  if (e == SUCCESS) out.element = element;
  return e;
}

// A dateTime element: a span that starts and ends with it.
error_code dateTime(od::value& value, DateText& start, DateText& end, const char* element) {
  const error_code e = date(value, start, element);
  if (e == SUCCESS) end = start;
  return e;
}

// A side that is absent or not a string keeps what the caller had. After clear(), {"start":
// "2020-01-01"} therefore gives that start and an end with empty text, which is how an open period
// looks.
error_code period(od::value& value, DateText& start, DateText& end, const char* startName, const char* endName) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key == "start") TAVRIN_TRY(date(v, start, startName));
    else if (key == "end") TAVRIN_TRY(date(v, end, endName));
  }
  return SUCCESS;
}

// A Reference's reference and display.
error_code reference(od::value& value, std::string_view& target, std::string_view* display) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    // `display` may be null when the caller wants the target alone; a display field is then passed
    // over.
    if (key == "reference") TAVRIN_TRY(text(v, target));
    else if (key == "display" && display) TAVRIN_TRY(text(v, *display));
  }
  return SUCCESS;
}

// The code of a CodeableConcept's first coding that has one (status elements).
error_code firstCode(od::value& value, std::string_view& code) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key != "coding") continue;
    od::array codings;
    // The macro's `continue` has to act on this field loop, which is why it is not wrapped in a
    // do-while as TAVRIN_TRY is. Use it only directly inside the loop whose item is to be skipped.
    TAVRIN_GET_OR_SKIP(v.get_array().get(codings));
    for (auto element : codings) {
      od::object coding;
      if (const error_code e = element.get_object().get(coding)) {
        if (isJsonError(e)) return e;
        continue;
      }
      // Once a code is found, later codings are walked but not read. A first coding with only a
      // display, then "active", then "resolved" gives "active". A `code` that is not empty on
      // entry is kept too.
      if (!code.empty()) continue;
      for (auto codingField : coding) {
        std::string_view codingKey;
        od::value cv;
        TAVRIN_TRY(codingField.unescaped_key().get(codingKey));
        TAVRIN_TRY(codingField.value().get(cv));
        if (codingKey == "code") TAVRIN_TRY(text(cv, code));
      }
    }
  }
  return SUCCESS;
}

// valueInteger as written: the number's token without the space after it.
error_code integerText(od::value& value, std::string_view& out) {
  // Parsed only to check that the value is an integer that fits 64 bits; the number itself is
  // dropped and the text of the token is what the caller gets.
  std::int64_t number = 0;
  if (const error_code e = value.get_int64().get(number)) return e;
  // simdjson's raw token runs on to the start of the next one, so it can carry trailing white
  // space: `12 ` before a closing brace has to be cut to `12`.
  std::string_view token = value.raw_json_token();
  while (!token.empty() &&
         (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
    token.remove_suffix(1);
  out = token;
  return SUCCESS;
}

// A Quantity's value and its unit's code (else its unit); `usable` is false
// for a comparator or a system other than UCUM or the calendar units, which
// the measures cannot read as a time.
error_code quantity(od::value& value, std::optional<double>& number, std::string_view& unit, bool& usable) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  std::string_view code, written, system;
  // Set only once the value is known to be an object. Callers start it as false and carry on past
  // a type error, so for a value that is no object they still see false and use nothing.
  usable = true;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key == "value") {
      double d = 0;
      // A value that cannot be read as a double, such as the string "5", leaves `number` as it
      // was, so callers must test it before use.
      if (v.get_double().get(d) == SUCCESS) number = d;
    } else if (key == "code") {
      TAVRIN_TRY(text(v, code));
    } else if (key == "unit") {
      TAVRIN_TRY(text(v, written));
    } else if (key == "system") {
      TAVRIN_TRY(text(v, system));
    } else if (key == "comparator") {
      // With a comparator such as < the number is a bound and not an amount. The field's presence
      // is enough; its value is not read.
      usable = false;
    }
  }
  // A missing system is accepted, so {"value": 3, "unit": "weeks"} stays usable. The check waits
  // until after the loop because the fields may come in any order.
  if (!system.empty() && system != "http://unitsofmeasure.org" &&
      system != "http://hl7.org/fhirpath/CodeSystem/calendar-units")
    usable = false;
  // The code wins over the written unit: unit "years" with code "a" gives "a". Callers therefore
  // have to know both the coded and the spelled-out forms.
  unit = code.empty() ? written : code;
  return SUCCESS;
}

// An Age: the span of that one age, when its value and unit can be read. The
// fraction of a unit is dropped, as date arithmetic drops it; an age beyond
// what anyone lives is none.
error_code age(od::value& value, record::AgeSpan& out) {
  std::optional<double> number;
  std::string_view unit;
  bool usable = false;
  TAVRIN_TRY(quantity(value, number, unit, usable));
  const record::AgeUnit u = record::ageUnitOf(unit);
  // An age that cannot be used is reported as success with `out` untouched, so to the caller it
  // looks like an absent one. The limit also keeps the number within int32, which the cast below
  // relies on.
  if (!usable || !number || u == record::AgeUnit::none || std::fabs(*number) > 100'000) return SUCCESS;
  // Cuts toward zero: 4.9 becomes 4 and -1.5 becomes -1.
  const auto whole = static_cast<std::int32_t>(std::trunc(*number));
  out = {whole, whole, u};
  return SUCCESS;
}

// A Range of Ages: both ends, in one unit.
error_code ageRange(od::value& value, record::AgeSpan& out) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  record::AgeSpan low, high;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key == "low") TAVRIN_TRY(age(v, low));
    else if (key == "high") TAVRIN_TRY(age(v, high));
  }
  // age() gives each end as a span of one age, so low.low and high.high are the two ends: 40 and
  // 49 years become {40, 49, years}. No units are converted here, so a range from 18 months to 3
  // years gives nothing, as does one with an end missing or unreadable.
  if (low.present() && high.present() && low.unit == high.unit) out = {low.low, high.high, low.unit};
  return SUCCESS;
}

// Leaves `out` as it was on failure, so after clear() an empty optional means absent or unreadable
// alike.
error_code number(od::value& value, std::optional<double>& out) {
  double d = 0;
  const error_code e = value.get_double().get(d);
  if (e == SUCCESS) out = d;
  return e;
}

// A Quantity's value in days, for the units that convert exactly.
error_code days(od::value& value, std::optional<double>& out) {
  std::optional<double> n;
  std::string_view unit;
  bool usable = false;
  TAVRIN_TRY(quantity(value, n, unit, usable));
  if (!usable || !n) return SUCCESS;
  // 4 wk gives 28 and 36 h gives 1.5. Any other unit, a month for instance, leaves `out` as it
  // was, because its length in days is not fixed.
  if (unit == "d" || unit == "day" || unit == "days") out = *n;
  else if (unit == "wk" || unit == "week" || unit == "weeks") out = *n * 7;
  else if (unit == "h" || unit == "hour" || unit == "hours") out = *n / 24;
  return SUCCESS;
}

// timing.repeat: frequency, period and its unit, times of day, bounds.
error_code timingRepeat(od::value& value, SupplyRead& out) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key == "frequency") TAVRIN_TRY(number(v, out.frequency));
    else if (key == "frequencyMax") TAVRIN_TRY(number(v, out.frequencyMax));
    else if (key == "period") TAVRIN_TRY(number(v, out.period));
    else if (key == "periodUnit") TAVRIN_TRY(text(v, out.periodUnit));
    else if (key == "boundsPeriod")
      TAVRIN_TRY(period(v, out.boundsStart, out.boundsEnd, "boundsPeriod.start", "boundsPeriod.end"));
    else if (key == "timeOfDay") {
      od::array times;
      TAVRIN_GET_OR_SKIP(v.get_array().get(times));
      for (auto element : times) {
        od::value t;
        TAVRIN_TRY(element.get(t));
        // Only the number of entries is kept, not the times themselves, and an entry counts
        // whatever its type: ["08:00", "20:00"] gives 2.
        ++out.timesOfDay;
      }
    }
  }
  return SUCCESS;
}

// doseAndRate's dose: doseQuantity's value, or doseRange's high.
error_code doseAndRate(od::value& value, SupplyRead& out) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    // quantity() needs somewhere to put the unit and its verdict, but neither is looked at here:
    // the dose is kept as a bare number.
    std::string_view unit;
    bool usable = false;
    if (key == "doseQuantity") {
      TAVRIN_TRY(quantity(v, out.dose, unit, usable));
    } else if (key == "doseRange") {
      od::object range;
      TAVRIN_GET_OR_SKIP(v.get_object().get(range));
      for (auto end : range) {
        std::string_view k;
        od::value q;
        TAVRIN_TRY(end.unescaped_key().get(k));
        TAVRIN_TRY(end.value().get(q));
        // Of a range only the upper end is kept: low 1 and high 2 give a dose of 2, and the low
        // end is never read.
        if (k == "high") TAVRIN_TRY(quantity(q, out.dose, unit, usable));
      }
    }
  }
  return SUCCESS;
}

// One dosageInstruction: its timing's repeat and its doses.
error_code dosage(od::value& value, SupplyRead& out) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key == "timing") {
      od::object timing;
      TAVRIN_GET_OR_SKIP(v.get_object().get(timing));
      for (auto t : timing) {
        std::string_view k;
        od::value r;
        TAVRIN_TRY(t.unescaped_key().get(k));
        TAVRIN_TRY(t.value().get(r));
        if (k == "repeat") TAVRIN_TRY(timingRepeat(r, out));
      }
    } else if (key == "doseAndRate") {
      od::array list;
      TAVRIN_GET_OR_SKIP(v.get_array().get(list));
      for (auto element : list) {
        od::value d;
        TAVRIN_TRY(element.get(d));
        // Raised before the test, so the count ends as the number of entries while only the first
        // is read: three entries leave 3 and the first one's dose. A first entry of the wrong type
        // still uses up the turn, and the second is not read in its place.
        if (++out.dosesAndRates == 1) TAVRIN_TRY(doseAndRate(d, out));
      }
    }
  }
  return SUCCESS;
}

error_code dispenseRequest(od::value& value, SupplyRead& out) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    std::string_view unit;
    bool usable = false;
    if (key == "expectedSupplyDuration") {
      TAVRIN_TRY(days(v, out.daysSupplied));
    } else if (key == "quantity") {
      TAVRIN_TRY(quantity(v, out.quantity, unit, usable));
    } else if (key == "numberOfRepeatsAllowed") {
      std::int64_t n = 0;
      // A count below 0 or above 1000, or one that is not an integer, leaves refills at the 0 that
      // clear() set. The limits also mean that the cast to int loses nothing.
      if (v.get_int64().get(n) == SUCCESS && n >= 0 && n <= 1000) out.refills = static_cast<int>(n);
    } else if (key == "validityPeriod") {
      // period() always needs a place for the end; only the start of the validity is kept.
      DateText ignored;
      TAVRIN_TRY(period(v, out.validityStart, ignored, "validityPeriod.start", "validityPeriod.end"));
    }
  }
  return SUCCESS;
}

}  // namespace

// The three codes let through concern one element: it has another type, its number does not fit,
// or a field is not there. The document around it can still be walked. Any other code, such as one
// for broken syntax, means that what follows cannot be relied on. The macros above rest on this
// split, so adding a code here changes which input ends a read.
bool isJsonError(error_code error) {
  return error != SUCCESS && error != simdjson::INCORRECT_TYPE && error != simdjson::NUMBER_OUT_OF_RANGE &&
         error != simdjson::NO_SUCH_FIELD;
}

// The same record can be filled again and again, so every field has to be reset here. A field
// added to ResourceRead but not to this list would carry one resource's value into the next,
// because the readers only write what they find.
void ResourceRead::clear(ResourceType t) {
  type = t;
  id = family = mrn = gender = sexCode = sexValueCode = clinician = organization = {};
  given.clear();
  birthDate = {};
  subject = status = verification = intent = medicationReference = {};
  containedMedications.clear();
  code.clear();
  category.clear();
  bodySite.clear();
  valueCodes.clear();
  hasQuantity = false;
  quantityValue = 0;
  // Ids are unsigned 32-bit numbers held in a signed 64-bit field, so -1 can never be a real id; 0
  // could be.
  quantityUnit = -1;
  valueText = {};
  valueDate = {};
  hasValue = false;
  whenStart = whenEnd = abatementStart = abatementEnd = {};
  whenAge = abatementAge = {};
  supply = {};
  unknownCoding = -1;
}

// On a JSON error `out` is left partly filled with the fields met before it, so it is to be used
// only after SUCCESS.
error_code ResourceReader::read(od::object& resource, ResourceType type, ResourceRead& out) {
  out.clear(type);
  // These flags carry the choice of name and record number across calls of patientField(). The
  // reader is reused, so without this reset one patient's official name would stop the next
  // patient's name from being taken.
  officialName_ = namesSeen_ = mrnTyped_ = false;
  for (auto field : resource) {
    std::string_view key;
    od::value value;
    if (const error_code e = field.unescaped_key().get(key)) return e;
    if (const error_code e = field.value().get(value)) return e;
    // A type error from either method is dropped, so a single element of the wrong kind costs that
    // element and not the whole resource.
    const error_code e = type == ResourceType::Patient ? patientField(key, value, out) : factField(key, value, out);
    if (isJsonError(e)) return e;
  }
  return SUCCESS;
}

// Clears `out` first, so handing in the record of a request that is still needed would lose it.
// Does not look at resourceType; that the object is a Medication is for the caller to know.
error_code ResourceReader::readMedication(od::object& resource, ResourceRead& out) {
  out.clear(ResourceType::MedicationRequest);
  for (auto field : resource) {
    std::string_view key;
    od::value value;
    if (const error_code e = field.unescaped_key().get(key)) return e;
    if (const error_code e = field.value().get(value)) return e;
    error_code e = SUCCESS;
    if (key == "id") e = text(value, out.id);
    else if (key == "code") e = codeableConcept(value, out.code, out);
    if (isJsonError(e)) return e;
  }
  return SUCCESS;
}

error_code ResourceReader::coding(od::value& value, std::vector<std::uint32_t>& ids, ResourceRead& out) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  // JSON fields come in any order, so all three are gathered before the coding is interned as one
  // entry.
  std::string_view system, code, display;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key == "system") TAVRIN_TRY(text(v, system));
    else if (key == "code") TAVRIN_TRY(text(v, code));
    else if (key == "display") TAVRIN_TRY(text(v, display));
  }
  if (code.empty()) return SUCCESS;  // nothing a value set could name
  const std::uint32_t id = codings_.intern(system, code, display);
  ids.push_back(id);
  // Keeps the first coding of an unknown system across the whole resource: once set, later ones do
  // not replace it. The coding's id is listed in `ids` all the same.
  if (out.unknownCoding < 0 && !codings_.at(id).knownSystem) out.unknownCoding = id;
  return SUCCESS;
}

// Appends to `ids` and never empties it, which lets codeableConcepts() merge several concepts into
// one flat list. Which coding came from which concept is lost, and a concept with only a text adds
// nothing.
error_code ResourceReader::codeableConcept(od::value& value, std::vector<std::uint32_t>& ids, ResourceRead& out) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key != "coding") continue;
    od::array codings;
    TAVRIN_GET_OR_SKIP(v.get_array().get(codings));
    for (auto element : codings) {
      od::value c;
      TAVRIN_TRY(element.get(c));
      TAVRIN_TRY(coding(c, ids, out));
    }
  }
  return SUCCESS;
}

// A list of CodeableConcepts, or one where the element is not repeating.
error_code ResourceReader::codeableConcepts(od::value& value, std::vector<std::uint32_t>& ids, ResourceRead& out) {
  od::array list;
  const error_code e = value.get_array().get(list);
  // A get_array() that fails on the type has not moved past the value, so the same value can still
  // be read as an object.
  if (e == simdjson::INCORRECT_TYPE) return codeableConcept(value, ids, out);
  if (e) return e;
  for (auto element : list) {
    od::value v;
    TAVRIN_TRY(element.get(v));
    TAVRIN_TRY(codeableConcept(v, ids, out));
  }
  return SUCCESS;
}

// The given names are joined into a string of their own, since the joined text stands nowhere in
// the document; use and family stay views. `given` is appended to, so the caller has to empty it
// first.
error_code ResourceReader::humanName(od::value& value, std::string_view& use, std::string_view& family,
                                     std::string& given) {
  od::object object;
  if (const error_code e = value.get_object().get(object)) return e;
  for (auto field : object) {
    std::string_view key;
    od::value v;
    TAVRIN_TRY(field.unescaped_key().get(key));
    TAVRIN_TRY(field.value().get(v));
    if (key == "use") {
      TAVRIN_TRY(text(v, use));
    } else if (key == "family") {
      TAVRIN_TRY(text(v, family));
    } else if (key == "given") {
      od::array names;
      TAVRIN_GET_OR_SKIP(v.get_array().get(names));
      for (auto element : names) {
        std::string_view name;
        od::value n;
        TAVRIN_TRY(element.get(n));
        TAVRIN_TRY(text(n, name));
        // Skipped before the space is added, so ["Ana", "", "Maria"] gives "Ana Maria" with a
        // single space.
        if (name.empty()) continue;
        if (!given.empty()) given += ' ';
        given += name;
      }
    }
  }
  return SUCCESS;
}

// Handles one top-level field of a Patient. A name that is not listed returns SUCCESS with nothing
// read. Where the element is a list, the choice among its entries is made here and only the chosen
// one reaches `out`.
error_code ResourceReader::patientField(std::string_view key, od::value& value, ResourceRead& out) {
  if (key == "id") return text(value, out.id);
  if (key == "birthDate") return date(value, out.birthDate, "birthDate");
  if (key == "gender") return text(value, out.gender);
  if (key == "name") {
    // The official name, else the first.
    od::array names;
    if (const error_code e = value.get_array().get(names)) return e;
    for (auto element : names) {
      od::value v;
      TAVRIN_TRY(element.get(v));
      std::string_view use, family;
      givenScratch_.clear();
      TAVRIN_TRY(humanName(v, use, family, givenScratch_));
      // The first name is taken whatever its use, and the first official one then replaces it and
      // closes the choice. For usual A, official B, official C: A is taken, B replaces it, C is
      // refused.
      if (!officialName_ && (use == "official" || !namesSeen_)) {
        out.family = family;
        out.given = givenScratch_;
        officialName_ = use == "official";
      }
      namesSeen_ = true;
    }
    return SUCCESS;
  }
  if (key == "identifier") {
    // The identifier typed MR, else the first one's value.
    od::array identifiers;
    if (const error_code e = value.get_array().get(identifiers)) return e;
    bool first = true;
    for (auto element : identifiers) {
      od::object identifier;
      if (const error_code e = element.get_object().get(identifier)) {
        if (isJsonError(e)) return e;
        continue;
      }
      std::string_view identifierValue, typeCode;
      bool typedMr = false;
      for (auto field : identifier) {
        std::string_view k;
        od::value v;
        TAVRIN_TRY(field.unescaped_key().get(k));
        TAVRIN_TRY(field.value().get(v));
        if (k == "value") {
          TAVRIN_TRY(text(v, identifierValue));
        } else if (k == "type") {
          // Any coding of the type may say MR.
          od::object type;
          TAVRIN_GET_OR_SKIP(v.get_object().get(type));
          for (auto typeField : type) {
            std::string_view tk;
            od::value tv;
            TAVRIN_TRY(typeField.unescaped_key().get(tk));
            TAVRIN_TRY(typeField.value().get(tv));
            if (tk != "coding") continue;
            od::array codings;
            TAVRIN_GET_OR_SKIP(tv.get_array().get(codings));
            for (auto c : codings) {
              od::object coding;
              if (const error_code e = c.get_object().get(coding)) {
                if (isJsonError(e)) return e;
                continue;
              }
              for (auto codingField : coding) {
                std::string_view ck;
                od::value cv;
                TAVRIN_TRY(codingField.unescaped_key().get(ck));
                TAVRIN_TRY(codingField.value().get(cv));
                if (ck == "code") {
                  typeCode = {};
                  TAVRIN_TRY(text(cv, typeCode));
                  if (typeCode == "MR") typedMr = true;
                }
              }
            }
          }
        }
      }
      // Works as for the names: an untyped "X1" in first place is taken, a later "77" typed MR
      // replaces it, and nothing after that does. `first` means the first entry that is an object,
      // since others are skipped before the flag is cleared.
      if (!mrnTyped_ && (typedMr || first)) {
        out.mrn = identifierValue;
        mrnTyped_ = typedMr;
      }
      first = false;
    }
    return SUCCESS;
  }
  if (key == "extension") {
    od::array extensions;
    if (const error_code e = value.get_array().get(extensions)) return e;
    for (auto element : extensions) {
      od::object extension;
      if (const error_code e = element.get_object().get(extension)) {
        if (isJsonError(e)) return e;
        continue;
      }
      // Collected first and judged after the loop, because the url may come after the value it
      // gives meaning to.
      std::string_view url, code, valueCode;
      for (auto field : extension) {
        std::string_view k;
        od::value v;
        TAVRIN_TRY(field.unescaped_key().get(k));
        TAVRIN_TRY(field.value().get(v));
        if (k == "url") {
          TAVRIN_TRY(text(v, url));
        } else if (k == "valueCode") {
          TAVRIN_TRY(text(v, code));
          valueCode = code;
        } else if (k == "valueCoding") {
          od::object coding;
          TAVRIN_GET_OR_SKIP(v.get_object().get(coding));
          for (auto codingField : coding) {
            std::string_view ck;
            od::value cv;
            TAVRIN_TRY(codingField.unescaped_key().get(ck));
            TAVRIN_TRY(codingField.value().get(cv));
            if (ck == "code") TAVRIN_TRY(text(cv, code));
          }
        }
      }
      // A valueCode fills both fields, while a valueCoding fills sexCode and leaves sexValueCode
      // empty, so a reader can tell which form was used.
      if (url == usCoreSex && !code.empty()) out.sexCode = code;
      if (url == usCoreSex) out.sexValueCode = valueCode;
    }
    return SUCCESS;
  }
  if (key == "generalPractitioner") {
    od::array practitioners;
    if (const error_code e = value.get_array().get(practitioners)) return e;
    bool first = true;
    for (auto element : practitioners) {
      od::value v;
      TAVRIN_TRY(element.get(v));
      // Only the first entry is read, even if it turns out to have no display; the clinician then
      // stays empty and no later entry fills in. The target is read because reference() asks for
      // it, and is then dropped.
      if (!first) continue;
      std::string_view target;
      TAVRIN_TRY(reference(v, target, &out.clinician));
      first = false;
    }
    return SUCCESS;
  }
  if (key == "managingOrganization") {
    std::string_view target;
    return reference(value, target, &out.organization);
  }
  return SUCCESS;
}

// Handles one top-level field of any type but Patient. Elements that the types share are tested
// first and return at once, so a case in the switch for one of those names would never be reached.
error_code ResourceReader::factField(std::string_view key, od::value& value, ResourceRead& out) {
  const ResourceType type = out.type;
  if (key == "id") return text(value, out.id);
  if (key == "status") return text(value, out.status);
  if (key == "intent") return text(value, out.intent);
  // The condition is a choice between two tests: a Coverage names its patient only by beneficiary,
  // the other types by subject or patient. A Coverage's own "subject" field falls through and is
  // ignored.
  if (type == ResourceType::Coverage ? key == "beneficiary" : key == "subject" || key == "patient")
    return reference(value, out.subject, nullptr);
  if (key == "category") return codeableConcepts(value, out.category, out);
  if (key == "bodySite") return codeableConcepts(value, out.bodySite, out);

  switch (type) {
    case ResourceType::Encounter:
      // What kind of visit it was goes into `code`, the field that holds the main code of the
      // other types, so that later steps can look in one place.
      if (key == "type") return codeableConcepts(value, out.code, out);
      if (key == "period") return period(value, out.whenStart, out.whenEnd, "period.start", "period.end");
      // The discharge disposition is kept in valueCodes, which an Observation uses for its coded
      // value; what the ids mean therefore depends on the record's type.
      if (key == "hospitalization") {
        od::object hospitalization;
        if (const error_code e = value.get_object().get(hospitalization)) return e;
        for (auto field : hospitalization) {
          std::string_view k;
          od::value v;
          TAVRIN_TRY(field.unescaped_key().get(k));
          TAVRIN_TRY(field.value().get(v));
          if (k == "dischargeDisposition") TAVRIN_TRY(codeableConcept(v, out.valueCodes, out));
        }
      }
      return SUCCESS;
    case ResourceType::Condition:
      if (key == "code") return codeableConcept(value, out.code, out);
      // The two status elements are reduced to a bare code and not interned, so their code system
      // is not kept and cannot set unknownCoding.
      if (key == "clinicalStatus") return firstCode(value, out.status);
      if (key == "verificationStatus") return firstCode(value, out.verification);
      if (key == "onsetDateTime") return dateTime(value, out.whenStart, out.whenEnd, "onsetDateTime");
      if (key == "onsetPeriod")
        return period(value, out.whenStart, out.whenEnd, "onsetPeriod.start", "onsetPeriod.end");
      if (key == "abatementDateTime") return dateTime(value, out.abatementStart, out.abatementEnd, "abatementDateTime");
      if (key == "abatementPeriod")
        return period(value, out.abatementStart, out.abatementEnd, "abatementPeriod.start", "abatementPeriod.end");
      // An age is no date until it is set against a birth date, so it goes into a field of its own
      // and whenStart and whenEnd stay empty.
      if (key == "onsetAge") return age(value, out.whenAge);
      if (key == "onsetRange") return ageRange(value, out.whenAge);
      if (key == "abatementAge") return age(value, out.abatementAge);
      if (key == "abatementRange") return ageRange(value, out.abatementAge);
      return SUCCESS;
    case ResourceType::Procedure:
      if (key == "code") return codeableConcept(value, out.code, out);
      if (key == "performedDateTime") return dateTime(value, out.whenStart, out.whenEnd, "performedDateTime");
      if (key == "performedPeriod")
        return period(value, out.whenStart, out.whenEnd, "performedPeriod.start", "performedPeriod.end");
      if (key == "performedAge") return age(value, out.whenAge);
      if (key == "performedRange") return ageRange(value, out.whenAge);
      return SUCCESS;
    case ResourceType::Observation:
    case ResourceType::DiagnosticReport:
      if (key == "code") return codeableConcept(value, out.code, out);
      if (key == "effectiveDateTime") return dateTime(value, out.whenStart, out.whenEnd, "effectiveDateTime");
      if (key == "effectiveInstant") return dateTime(value, out.whenStart, out.whenEnd, "effectiveInstant");
      if (key == "effectivePeriod")
        return period(value, out.whenStart, out.whenEnd, "effectivePeriod.start", "effectivePeriod.end");
      // Any name that is longer than "value" itself counts, so a kind that is not read below, such
      // as valueRange, still sets hasValue. That tells an Observation with an unread value from
      // one with none.
      if (type == ResourceType::Observation && key.starts_with("value") && key.size() > 5) {
        out.hasValue = true;
        if (key == "valueQuantity") {
          od::object quantity;
          if (const error_code e = value.get_object().get(quantity)) return e;
          std::string_view unit, system, code;
          for (auto field : quantity) {
            std::string_view k;
            od::value v;
            TAVRIN_TRY(field.unescaped_key().get(k));
            TAVRIN_TRY(field.value().get(v));
            if (k == "value") {
              // Read straight into the record, so quantityValue means something only when
              // hasQuantity is set; a 0 without the flag is no measurement.
              if (v.get_double().get(out.quantityValue) == SUCCESS) out.hasQuantity = true;
            } else if (k == "unit") {
              TAVRIN_TRY(text(v, unit));
            } else if (k == "system") {
              TAVRIN_TRY(text(v, system));
            } else if (k == "code") {
              TAVRIN_TRY(text(v, code));
            }
          }
          // The unit is interned like a coding, with its written form as the display: unit "mg/dL"
          // and code "mg/dL" share one entry with their system. A bare number with none of the
          // three leaves quantityUnit at -1.
          if (!unit.empty() || !system.empty() || !code.empty())
            out.quantityUnit = codings_.intern(system, code, unit.empty() ? code : unit);
          return SUCCESS;
        }
        if (key == "valueCodeableConcept") return codeableConcept(value, out.valueCodes, out);
        if (key == "valueString") return text(value, out.valueText);
        if (key == "valueDateTime") {
          const error_code e = date(value, out.valueDate, "valueDateTime");
          // Copied on failure too, which does no harm to a cleared record: the date's text is then
          // still empty.
          out.valueText = out.valueDate.text;
          return e;
        }
        if (key == "valueInteger") return integerText(value, out.valueText);
        if (key == "valueBoolean") {
          bool flag = false;
          const error_code e = value.get_bool().get(flag);
          // The literals live as long as the program, so this view, unlike those into the
          // document, does not end with the next parse.
          if (e == SUCCESS) out.valueText = flag ? "true" : "false";
          return e;
        }
      }
      return SUCCESS;
    case ResourceType::MedicationRequest:
      if (key == "medicationCodeableConcept") return codeableConcept(value, out.code, out);
      if (key == "medicationReference") return reference(value, out.medicationReference, nullptr);
      if (key == "contained") {
        od::array list;
        if (const error_code e = value.get_array().get(list)) return e;
        for (auto element : list) {
          od::object contained;
          TAVRIN_GET_OR_SKIP(element.get_object().get(contained));
          std::string_view resourceType, id;
          // Gathered in a local list because id, resourceType and code come in any order, and only
          // at the end is it known whether the entry is a Medication. `out` is passed along just
          // so that an unknown code system can be noted.
          std::vector<std::uint32_t> code;
          for (auto field : contained) {
            std::string_view k;
            od::value v;
            TAVRIN_TRY(field.unescaped_key().get(k));
            TAVRIN_TRY(field.value().get(v));
            if (k == "resourceType") TAVRIN_TRY(text(v, resourceType));
            else if (k == "id") TAVRIN_TRY(text(v, id));
            else if (k == "code") TAVRIN_TRY(codeableConcept(v, code, out));
          }
          // An entry without an id is dropped, as no "#id" reference could name it. A Medication
          // with an id but no codes is kept with an empty list.
          if (resourceType == "Medication" && !id.empty()) out.containedMedications.emplace_back(id, std::move(code));
        }
        return SUCCESS;
      }
      if (key == "authoredOn") return dateTime(value, out.whenStart, out.whenEnd, "authoredOn");
      if (key == "dispenseRequest") {
        // Set before reading, here and for dosageInstruction, so an empty element still marks the
        // supply as present. Both fill the same SupplyRead, in whichever order they come.
        out.supply.present = true;
        return dispenseRequest(value, out.supply);
      }
      if (key == "dosageInstruction") {
        od::array list;
        if (const error_code e = value.get_array().get(list)) return e;
        out.supply.present = true;
        for (auto element : list) {
          od::value d;
          TAVRIN_TRY(element.get(d));
          // Counts all entries and reads the first only: two instructions leave dosages at 2, from
          // which a reader can tell that the figures do not cover the whole prescription.
          if (++out.supply.dosages == 1) TAVRIN_TRY(dosage(d, out.supply));
        }
      }
      return SUCCESS;
    case ResourceType::DeviceRequest:
      if (key == "codeCodeableConcept") return codeableConcept(value, out.code, out);
      if (key == "authoredOn") return dateTime(value, out.whenStart, out.whenEnd, "authoredOn");
      return SUCCESS;
    case ResourceType::ServiceRequest:
      if (key == "code") return codeableConcept(value, out.code, out);
      if (key == "authoredOn") return dateTime(value, out.whenStart, out.whenEnd, "authoredOn");
      return SUCCESS;
    case ResourceType::Coverage:
      if (key == "type") return codeableConcept(value, out.code, out);
      if (key == "period") return period(value, out.whenStart, out.whenEnd, "period.start", "period.end");
      return SUCCESS;
    // read() hands a Patient to patientField(), so it never brings this type here.
    case ResourceType::Patient: break;
  }
  return SUCCESS;
}

#undef TAVRIN_TRY
#undef TAVRIN_GET_OR_SKIP

}  // namespace tavrin::importer
