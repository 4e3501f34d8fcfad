/*
 * Takes the resources found by the export reader, checks them and adds them as rows while reading
 * goes on. At that point it cannot know whether a fact will come again, whether its patient is in
 * the export or what code a Medication elsewhere has, so it keeps patient slots, hashes of the
 * facts' ids and open medication references in memory. finish, called after the last resource,
 * settles these and fills in the summary. The callbacks that count a resource go through report,
 * which makes them do nothing more after a failure or a cancel.
 */
#include "import_session.h"

#include "fact_extras.h"

#include <algorithm>

#include "resource_types.h"
#include "store_schema.h"
#include "tavrin/import/printable_text.h"
#include "tavrin/registry/limits.h"

namespace tavrin::importer {
namespace {

using record::ResourceType;

// kept applies this limit to a Patient's own id, not to the ids of facts.
constexpr std::size_t maxIdLength = limits::fhirIdLength;

// The US Core sex extension's codes, plain and SNOMED CT.
struct SexCode {
  std::string_view code;
  char sex;
};
constexpr SexCode sexCodes[] = {{"F", 'F'}, {"248152002", 'F'}, {"M", 'M'}, {"248153007", 'M'}};

// timing.repeat.periodUnit's codes, and the calendar words a period's unit
// may also be read as.
bool isUnitOfTime(std::string_view unit) {
  // Compared exactly, case included, so "Day" is not found.
  static constexpr std::string_view units[] = {
      "s",    "min",   "h",    "d",       "wk",      "mo",    "a",    "second", "minute", "hour",  "day",
      "week", "month", "year", "seconds", "minutes", "hours", "days", "weeks",  "months", "years",
  };
  for (std::string_view u : units)
    if (u == unit) return true;
  return false;
}

char sexOf(const ResourceRead& patient) {
  // A sex code decides alone: one that is not in the table gives 'U' even when gender is filled
  // in. Gender counts only when there is no code.
  if (!patient.sexCode.empty()) {
    for (const SexCode& known : sexCodes) {
      if (patient.sexCode == known.code) return known.sex;
    }
    return 'U';
  }
  if (patient.gender == "female") return 'F';
  if (patient.gender == "male") return 'M';
  return 'U';
}

// A value from the export, quoted for a message: control characters
// escaped, and cut short, so that a message can neither drive a terminal
// nor carry a long text of the record.
std::string inQuotes(std::string_view text) {
  // Counted in bytes before escaping, so the quoted text can come out longer than this.
  constexpr std::size_t shown = 40;
  const bool cut = text.size() > shown;
  return "\"" + printableText(cut ? text.substr(0, shown) : text) + (cut ? "\u2026" : "") + "\"";
}

std::uint64_t factHash(ResourceType type, std::string_view id) {
  // The type is mixed in so that an Observation and a Condition with the same id seldom share a
  // hash. Adding 1 keeps a type numbered 0 from contributing nothing. Equal hashes are only a
  // hint, and removeDuplicateFacts compares the real type and id.
  std::uint64_t h = std::hash<std::string_view>()(id) ^ (static_cast<std::uint64_t>(type) + 1) * 0x9E3779B97F4A7C15ULL;
  h ^= h >> 31;
  // 0 is never returned.
  return h == 0 ? 1 : h;
}

}  // namespace

void ImportSession::patientUrl(std::string_view fullUrl, std::string_view id) {
  // When a URL comes twice the later id replaces the earlier, in keeping with the later Patient
  // being the one kept.
  if (auto found = patientUrls_.find(fullUrl); found != patientUrls_.end()) found->second = std::string(id);
  else patientUrls_.emplace(std::string(fullUrl), std::string(id));
}

bool ImportSession::progress(std::uint64_t bytesOfFile) {
  bytesOfFile_ = bytesOfFile;
  // false tells the reader to stop, either because of a failure or because the caller cancelled.
  if (failure() || cancelled_) return false;
  if (options_.progress) {
    const ImportProgress now{bytesBefore_ + bytesOfFile_, bytesTotal_, resourcesSeen_, patientsPresent_};
    if (!options_.progress(now)) cancelled_ = true;
  }
  return !cancelled_;
}

bool ImportSession::report() {
  // Counts the resource and asks the caller at each 4096th. This is what lets a cancel take effect
  // inside a large Bundle, for which the reader calls progress only once, at its end.
  if (++resourcesSeen_ % 4096 == 0 && options_.progress && !cancelled_) {
    const ImportProgress now{bytesBefore_ + bytesOfFile_, bytesTotal_, resourcesSeen_, patientsPresent_};
    if (!options_.progress(now)) cancelled_ = true;
  }
  return !failure() && !cancelled_;
}

std::string ImportSession::place(const record::Source& at) const {
  std::string text = at.file < fileNames_.size() ? fileNames_[at.file] : std::string("?");
  text += " line " + std::to_string(at.line);
  if (at.entry != 0) text += " (entry " + std::to_string(at.entry) + ")";
  return text;
}

// Adds the problem without counting a resource, for use after report has been called. The callback
// `rejected` calls report itself.
void ImportSession::reject(const record::Source& at, std::string message) {
  summary_.rejected.add({fileNames_[at.file], at.line, at.entry, std::move(message)});
}

void ImportSession::rejected(const record::Source& at, std::string message) {
  if (!report()) return;
  reject(at, std::move(message));
}

void ImportSession::otherType(std::string_view typeName) {
  if (!report()) return;
  if (auto found = otherTypes_.find(typeName); found != otherTypes_.end()) ++found->second;
  else otherTypes_.emplace(std::string(typeName), 1);
}

void ImportSession::medication(ResourceRead& medication) {
  // report is not called here, because the reader calls otherType for the same resource and that
  // counts it. A Medication without an id or a code could not serve a reference and is dropped.
  if (medication.id.empty() || medication.code.empty()) return;
  // A later Medication with the same id replaces the earlier one.
  medications_.insert_or_assign(std::string(medication.id), medication.code);
}

void ImportSession::notePeriod(const record::FhirDate* start, const record::FhirDate* end) {
  // With one end missing the other stands for both, so a start alone widens the range from its
  // firstDay to its lastDay. With neither, nothing is noted.
  const record::FhirDate* from = start ? start : end;
  const record::FhirDate* to = end ? end : start;
  if (!from) return;
  // Until a first date has been noted, firstDay_ and lastDay_ hold nothing to compare with.
  if (!anyDay_ || from->firstDay < firstDay_) firstDay_ = from->firstDay;
  if (!anyDay_ || to->lastDay > lastDay_) lastDay_ = to->lastDay;
  anyDay_ = true;
}

std::uint32_t ImportSession::patientKey(std::string_view id) {
  // Saves the lookup while resources of one patient follow each other. The test for an empty list
  // covers the first call, when lastPatientKey_ does not yet name a slot.
  if (!patients_.empty() && id == lastPatientId_) return lastPatientKey_;
  std::uint32_t key;
  if (auto found = patientKeys_.find(id); found != patientKeys_.end()) {
    key = found->second;
  } else {
    // The key is the slot's index in patients_. A slot starts as not present, since a fact may
    // come before its Patient or without one; keepPatient marks it later.
    key = static_cast<std::uint32_t>(patients_.size());
    patients_.push_back({false, {}, 0});
    patientKeys_.emplace(std::string(id), key);
  }
  lastPatientId_.assign(id);
  lastPatientKey_ = key;
  return key;
}

void ImportSession::kept(ResourceRead& resource, const record::Source& at) {
  if (!report()) return;
  // Without an id a fact could not be told from a repeat, nor a Patient be referred to.
  if (resource.id.empty()) return reject(at, std::string(typeName(resource.type)) + " has no id");
  // A FHIR id is at most 64 characters; a patient's is the key of its rows,
  // outreach included, which hold no longer one.
  if (resource.type == ResourceType::Patient && resource.id.size() > maxIdLength)
    return reject(at, "Patient: the id is longer than " + std::to_string(maxIdLength) + " characters");
  if (resource.type == ResourceType::Patient) keepPatient(resource, at);
  else keepFact(resource, at);
}

void ImportSession::keepPatient(ResourceRead& patient, const record::Source& at) {
  if (!patient.birthDate.text.empty()) {
    // A birth date identifies its patient, so the messages leave it out.
    const auto birth = record::parseFhirDate(patient.birthDate.text);
    if (!birth) return reject(at, "Patient: birthDate is not a FHIR date (YYYY, YYYY-MM or YYYY-MM-DD)");
    // A day ahead of UTC's today allows for the zones east of it.
    if (birth->firstDay > today_ + 1) return reject(at, "Patient: birthDate is after the day of the import");
  }
  // Asked for only after the checks, so a rejected Patient does not become present. Facts that
  // refer to it are then removed as orphans in finish.
  const std::uint32_t key = patientKey(patient.id);
  PatientSlot& slot = patients_[key];
  if (slot.present) {
    // place is given the slot's source before it is overwritten below, so each message names the
    // Patient just before this one.
    summary_.duplicates.add(
        {fileNames_[at.file], at.line, at.entry, "Patient also at " + place(slot.source) + "; the later one is kept"});
  } else {
    // Counted at the first sighting only, so a repeated Patient does not raise the totals.
    ++patientsPresent_;
    ++stored_[static_cast<std::size_t>(ResourceType::Patient)];
  }
  slot.present = true;
  slot.source = at;
  rows_.add(PatientRow{key, patient.id, patient.family, patient.given, patient.mrn, patient.birthDate.text,
                       patient.gender, sexOf(patient), patient.clinician, patient.organization, at,
                       patient.sexValueCode});
}

void ImportSession::keepFact(ResourceRead& fact, const record::Source& at) {
  // Every date element must be a FHIR date.
  record::FhirDate dates[4];
  const DateText* texts[4] = {&fact.whenStart, &fact.whenEnd, &fact.abatementStart, &fact.abatementEnd};
  bool parsed[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (texts[i]->text.empty()) continue;
    // The pointers are compared, not the texts: the same memory for both ends means that one
    // dateTime was given as the whole span. It is parsed once and used for both.
    if (i == 1 && texts[1]->text.data() == texts[0]->text.data()) {
      dates[1] = dates[0];  // a dateTime: the span's one value
      parsed[1] = parsed[0];
      continue;
    }
    auto date = record::parseFhirDate(texts[i]->text);
    if (!date) {
      return reject(at, std::string(typeName(fact.type)) + ": " + texts[i]->element + " " + inQuotes(texts[i]->text) +
                            " is not a FHIR date");
    }
    dates[i] = std::move(*date);
    parsed[i] = true;
  }
  // Only checked for its form. It does not widen the date range of the data.
  if (!fact.valueDate.text.empty() && !record::parseFhirDate(fact.valueDate.text)) {
    return reject(at, std::string(typeName(fact.type)) + ": valueDateTime " + inQuotes(fact.valueDate.text) +
                          " is not a FHIR date");
  }
  std::string supply;
  if (fact.supply.present) {
    const SupplyRead& read = fact.supply;
    record::MedicationSupply kept;
    // More than one dosage, or more than one dose and rate, leaves no single dosing to calculate
    // with, so the supply is marked.
    kept.ambiguous = read.dosages > 1 || read.dosesAndRates > 1;
    kept.daysSupplied = read.daysSupplied;
    kept.quantity = read.quantity;
    kept.dose = read.dose;
    // The upper frequency wins where there is one: 1 to 2 times a day is kept as 2.
    kept.frequency = read.frequencyMax ? read.frequencyMax : read.frequency;
    kept.period = read.period;
    // An unknown unit is left empty. This also keeps free text, which might hold a ';', out of the
    // field text that supplyText writes.
    if (isUnitOfTime(read.periodUnit)) kept.periodUnit = read.periodUnit;
    kept.timesOfDay = read.timesOfDay;
    kept.refills = read.refills;
    const std::pair<const DateText*, record::FhirDate*> dates[] = {{&read.boundsStart, &kept.boundsStart},
                                                                   {&read.boundsEnd, &kept.boundsEnd},
                                                                   {&read.validityStart, &kept.validityStart}};
    for (const auto& [text, date] : dates) {
      if (text->text.empty()) continue;
      auto parsed = record::parseFhirDate(text->text);
      if (!parsed) {
        return reject(at, std::string(typeName(fact.type)) + ": " + text->element + " " + inQuotes(text->text) +
                              " is not a FHIR date");
      }
      *date = std::move(*parsed);
    }
    supply = supplyText(kept);
  }
  const std::string whenAge = ageSpanText(fact.whenAge), abatementAge = ageSpanText(fact.abatementAge);

  const char* subjectName = fact.type == ResourceType::Coverage ? "beneficiary" : "subject";
  if (fact.subject.empty()) return reject(at, std::string(typeName(fact.type)) + " has no " + subjectName);
  // The patient's id: Patient/<id>, an absolute URL ending in Patient/<id>
  // (a version suffix dropped), or a Bundle entry's full URL. An urn:uuid:
  // that no entry has as its full URL is taken as the id itself, as exports
  // that write one commonly use the resource's id there.
  std::string_view reference = fact.subject;
  std::string_view patientId;
  // The whole reference is looked up first, before anything is cut from it, so a urn:uuid: that is
  // an entry's full URL gives that entry's Patient id and not the UUID.
  if (auto found = patientUrls_.find(reference); found != patientUrls_.end()) {
    patientId = found->second;
  } else {
    // "Patient/12/_history/3" becomes "Patient/12", and then "12" below.
    if (const auto history = reference.find("/_history/"); history != std::string_view::npos)
      reference = reference.substr(0, history);
    if (reference.starts_with("urn:uuid:")) {
      patientId = reference.substr(9);
    } else if (reference.starts_with("Patient/")) {
      patientId = reference.substr(8);
    } else if (const auto slash = reference.rfind("/Patient/");
               slash != std::string_view::npos && reference.find("://") != std::string_view::npos) {
      // The last "/Patient/" is used, since the path before it may contain the same word. The 9 is
      // the length of that text.
      patientId = reference.substr(slash + 9);
    }
  }
  // A slash that is still there means the path goes on past the id, as in "Patient/12/x", so it
  // names something other than the Patient.
  if (patientId.empty() || patientId.find('/') != std::string_view::npos) {
    // The reference itself is left out: it may carry an identifier
    // (Patient?identifier=…).
    return reject(at, std::string(typeName(fact.type)) + ": " + subjectName + " is not a Patient reference");
  }
  // No check rejects the fact from here on. A slot, a number and counts are therefore used up only
  // by facts that are stored.
  const std::uint32_t key = patientKey(patientId);

  const std::int64_t seq = nextSeq_++;
  // The number follows the order of reading, which is how a later copy is told from an earlier one
  // in removeDuplicateFacts.
  factKeys_.push_back({factHash(fact.type, fact.id), seq});
  FactRow row;
  row.seq = seq;
  row.patientKey = key;
  row.type = fact.type;
  row.id = fact.id;
  row.status = fact.status;
  row.verification = fact.verification;
  row.intent = fact.intent;
  row.hasQuantity = fact.hasQuantity;
  row.quantityValue = fact.quantityValue;
  row.quantityUnit = fact.quantityUnit;
  row.valueText = fact.valueText;
  // A dateTime is kept once, as the start of its span.
  const bool whenIsDateTime = !fact.whenStart.text.empty() && fact.whenEnd.text.data() == fact.whenStart.text.data();
  const bool abatementIsDateTime =
      !fact.abatementStart.text.empty() && fact.abatementEnd.text.data() == fact.abatementStart.text.data();
  // The flags tell an end left empty because it equals the start from one that was not given.
  row.flags = (fact.hasValue ? factHasValue : 0) | (whenIsDateTime ? factWhenIsDateTime : 0) |
              (abatementIsDateTime ? factAbatementIsDateTime : 0);
  row.whenStart = fact.whenStart.text;
  row.whenEnd = whenIsDateTime ? std::string_view() : fact.whenEnd.text;
  row.abatementStart = fact.abatementStart.text;
  row.abatementEnd = abatementIsDateTime ? std::string_view() : fact.abatementEnd.text;
  row.at = at;
  row.whenAge = whenAge;
  row.abatementAge = abatementAge;
  row.supply = supply;
  // A request naming a Medication it contains ("#id") takes that Medication's code.
  if (fact.code.empty() && fact.medicationReference.starts_with('#')) {
    // Must come before the row is added, as the code is written with it. substr(1) drops the '#'.
    for (auto& [id, code] : fact.containedMedications)
      if (id == fact.medicationReference.substr(1)) fact.code = std::move(code);
  }
  rows_.add(row, fact.code, fact.valueCodes, fact.category, fact.bodySite);
  // The Medication may come later, even in another file, so the reference is copied and resolved
  // in finish. One starting with '#' is left out, since it has a meaning only inside its own
  // resource.
  if (fact.type == ResourceType::MedicationRequest && fact.code.empty() && !fact.medicationReference.empty() &&
      !fact.medicationReference.starts_with('#'))
    medicationReferences_.push_back({seq, std::string(fact.medicationReference)});
  ++stored_[static_cast<std::size_t>(fact.type)];
  ++patients_[key].facts;
  // Only the time of the fact counts towards the range, not its abatement.
  notePeriod(parsed[0] ? &dates[0] : nullptr, parsed[1] ? &dates[1] : nullptr);

  // The fact has been stored by now; this only adds a warning. The value is an index into
  // codings_, and a negative one means there is nothing to report.
  if (fact.unknownCoding >= 0) {
    const std::string& system = codings_.at(static_cast<std::uint32_t>(fact.unknownCoding)).system;
    summary_.warnings.add({fileNames_[at.file], at.line, at.entry,
                           std::string(typeName(fact.type)) + ": " +
                               (system.empty() ? std::string("a coding has no code system")
                                               : "code system " + inQuotes(system) + " is not a known one") +
                               " (kept)"});
  }
}

// Facts met more than once: the last one of each type and id stays, and
// each later one is reported with the place of the one before it.
int ImportSession::removeDuplicateFacts() {
  // Sorting brings equal hashes side by side, so only groups of two or more have to be read back
  // from the store.
  std::sort(factKeys_.begin(), factKeys_.end());
  struct Duplicate {
    std::int64_t seq;
    ImportProblem problem;
  };
  std::vector<Duplicate> found;
  std::vector<std::pair<std::int64_t, PanelWriter::Place>> group;
  for (std::size_t from = 0; from < factKeys_.size();) {
    std::size_t to = from + 1;
    while (to < factKeys_.size() && factKeys_[to].hash == factKeys_[from].hash) ++to;
    if (to - from > 1) {
      group.clear();
      for (std::size_t i = from; i < to; ++i) {
        PanelWriter::Place stored;
        // The type and id are read back because memory holds just their hash, and different
        // resources may share one.
        if (const int code = writer_.factAt(factKeys_[i].seq, stored); code != SQLITE_OK) return code;
        group.emplace_back(factKeys_[i].seq, std::move(stored));
      }
      // In order of reading; a hash shared by different resources compares
      // them by type and id.
      for (std::size_t later = 1; later < group.size(); ++later) {
        // Looks back for the nearest earlier copy. Of three copies, the second removes the first
        // and the third removes the second, which leaves the last one and two reports, each naming
        // the copy just before it.
        for (std::size_t earlier = later; earlier-- > 0;) {
          const auto& [earlierSeq, before] = group[earlier];
          const auto& [laterSeq, after] = group[later];
          if (before.type != after.type || before.id != after.id) continue;
          found.push_back({laterSeq,
                           {fileNames_[after.source.file], after.source.line, after.source.entry,
                            after.type + " also at " + place(before.source) + "; the later one is kept"}});
          if (const int code = writer_.deleteFact(earlierSeq); code != SQLITE_OK) return code;
          // Takes back what keepFact counted, for the type and for the patient, so that finish
          // writes the right totals.
          if (const auto type = keptType(before.type)) --stored_[static_cast<std::size_t>(*type)];
          --patients_[before.patientKey].facts;
          group[earlier].second.id.clear();  // removed: not matched again
          group[earlier].second.type.clear();
          break;
        }
      }
    }
    from = to;
  }
  // The copies were found in order of their hashes; this puts the reports back in the order of
  // reading.
  std::sort(found.begin(), found.end(), [](const Duplicate& a, const Duplicate& b) { return a.seq < b.seq; });
  for (Duplicate& duplicate : found) summary_.duplicates.add(std::move(duplicate.problem));
  if (!found.empty()) factsRemoved_ = true;
  factKeys_.clear();
  // clear alone would keep the memory, one element per fact, for the rest of finish.
  factKeys_.shrink_to_fit();
  return SQLITE_OK;
}

// Facts of patients that the export does not hold.
int ImportSession::removeOrphans() {
  std::vector<std::uint32_t> missing;
  // These slots were made by references alone: no Patient with that id was accepted.
  for (std::uint32_t key = 0; key < patients_.size(); ++key) {
    if (!patients_[key].present) missing.push_back(key);
  }
  if (missing.empty()) return SQLITE_OK;
  std::vector<PanelWriter::Orphan> orphans;
  std::vector<std::pair<std::string, std::size_t>> byType;
  int code;
  // The order counts: the patients are marked first, and the orphans are listed for the report
  // before they are deleted.
  if ((code = writer_.markMissingPatients(missing)) != SQLITE_OK ||
      (code = writer_.orphans(ProblemList::kept, orphans, byType)) != SQLITE_OK ||
      (code = writer_.deleteOrphans()) != SQLITE_OK)
    return code;
  std::size_t total = 0;
  for (const auto& [type, count] : byType) {
    total += count;
    if (const auto kept = keptType(type)) stored_[static_cast<std::size_t>(*kept)] -= count;
  }
  for (const PanelWriter::Orphan& orphan : orphans) {
    summary_.rejected.add({fileNames_[orphan.place.source.file], orphan.place.source.line, orphan.place.source.entry,
                           orphan.place.type + " refers to a Patient that is not in the export"});
  }
  // Only some of the orphans are listed one by one; the others are added to the count as a number.
  // With 250 in total and 100 listed, that adds 150.
  summary_.rejected.count += total - orphans.size();
  if (total > 0) factsRemoved_ = true;
  return SQLITE_OK;
}

// A request that names its medication by reference (Medication/<id>, an
// absolute URL ending so, or a Bundle's urn:uuid:<id>) takes that
// Medication's code, as one coded inline has it. A reference to no
// Medication of the export leaves the request without a code.
int ImportSession::resolveMedications() {
  std::string ids;
  for (const MedicationReference& named : medicationReferences_) {
    std::string_view reference = named.reference;
    // Reads the id as keepFact does for a patient: "Medication/7/_history/2" gives "7". Full URLs
    // are not looked up here, so a urn:uuid: is taken as the id itself.
    if (const auto history = reference.find("/_history/"); history != std::string_view::npos)
      reference = reference.substr(0, history);
    std::string_view id;
    if (reference.starts_with("urn:uuid:")) id = reference.substr(9);
    else if (reference.starts_with("Medication/")) id = reference.substr(11);
    else if (const auto slash = reference.rfind("/Medication/");
             slash != std::string_view::npos && reference.find("://") != std::string_view::npos)
      id = reference.substr(slash + 12);
    // A reference in none of these forms leaves `id` empty, which is treated like a Medication
    // that was not found.
    const auto found = id.empty() ? medications_.end() : medications_.find(id);
    if (found == medications_.end()) continue;
    encodeIds(found->second, ids);
    if (const int code = writer_.setFactCode(named.seq, ids); code != SQLITE_OK) return code;
  }
  medicationReferences_.clear();
  return SQLITE_OK;
}

int ImportSession::finish() {
  // Codes are set while the facts noted for them still have their rows. Duplicates go before
  // orphans, so of a repeated fact without a patient, the earlier copies are reported as
  // duplicates and the last as an orphan.
  int code = resolveMedications();
  if (code == SQLITE_OK) code = removeDuplicateFacts();
  if (code == SQLITE_OK) code = removeOrphans();
  if (code != SQLITE_OK) return code;

  // Has to wait for both removals, as they change the counts. Slots that are not present have no
  // patient to write a count for.
  for (std::uint32_t key = 0; key < patients_.size(); ++key) {
    if (!patients_[key].present) continue;
    if ((code = writer_.setFactCount(key, patients_[key].facts)) != SQLITE_OK) return code;
  }
  // The number written is the coding's position in codings_, so positions must not change once
  // facts have been read.
  for (std::uint32_t id = 0; id < codings_.size(); ++id) {
    if ((code = writer_.insertCoding(id, codings_.at(id))) != SQLITE_OK) return code;
  }

  // The data's first and last day, read again when facts were removed.
  if (factsRemoved_) {
    // notePeriod can only widen the range, so a removed fact's days cannot be taken out of it. The
    // range is started again from the rows that are left.
    anyDay_ = false;
    code = writer_.factDates([&](std::string_view start, std::string_view end) {
      // A dateTime is stored with an empty end, and notePeriod then uses the start for both, as it
      // did for the same fact during the import.
      const auto from = start.empty() ? std::nullopt : record::parseFhirDate(start);
      const auto to = end.empty() ? std::nullopt : record::parseFhirDate(end);
      notePeriod(from ? &*from : nullptr, to ? &*to : nullptr);
    });
    if (code != SQLITE_OK) return code;
  }

  summary_.patients = patientsPresent_;
  summary_.stored.clear();
  summary_.resources = 0;
  // stored_ and keptTypeNames share their index. Types with nothing left after the removals are
  // not listed.
  for (std::size_t t = 0; t < keptTypeNames.size(); ++t) {
    if (stored_[t] == 0) continue;
    summary_.stored.push_back({std::string(keptTypeNames[t]), stored_[t]});
    summary_.resources += stored_[t];
  }
  summary_.otherTypes.clear();
  for (const auto& [type, count] : otherTypes_) summary_.otherTypes.push_back({type, count});
  // Without a single dated fact both days stay empty, because the numbers behind them mean nothing
  // then.
  summary_.firstDay = anyDay_ ? record::dayText(firstDay_) : std::string();
  summary_.lastDay = anyDay_ ? record::dayText(lastDay_) : std::string();
  return SQLITE_OK;
}

}  // namespace tavrin::importer
