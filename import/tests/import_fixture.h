/*
 * Gives a test a private folder and a fixed set of FHIR resources to import. The resources are
 * templates whose patient references are marks; asNdjson and asBundle fill these in with the
 * reference style of their format, and writeFile puts the text on disk. After a load, factText and
 * patientText flatten records into strings, so that two loads can be compared and a mismatch is
 * readable, while findFact and findPatient pick out one record by id.
 */
#pragma once
// What the import tests share: a temporary folder, files written into it,
// and a small export of two patients written as NDJSON or as a Bundle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/import/panel_import.h"
#include "tavrin/import/panel_store.h"

namespace tavrin::importer::testing {

namespace fs = std::filesystem;

// A folder of its own, removed with its contents at the end.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/tavrin-import-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Replaces what the file held and creates a new one with mode 0600. Failure to open or write
// aborts the process, so no test goes on with half an input.
inline void writeFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. For empty
  // text it doesn't run, which leaves an empty file.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// A file that can't be opened reads as an empty string.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One resource of the small export, with the reference style of each form.
struct FixtureResource {
  std::string json;  // with $P1 and $P2 where the patients are referred to
  std::string fullUrl;
};

// Two patients and one resource of each kept type, a Claim (skipped), and
// references written "Patient/<id>" in NDJSON and by full URL in a Bundle.
inline std::vector<FixtureResource> smallExport() {
  // The two patients have to stay first, as asBundle takes their full URLs from places 0 and 1.
  // Tests count on these contents: 2 patients and 7 facts make 9 kept resources, and the Claim is
  // the tenth. The days span from pr1's start, 2019-04-01, to e1's end, 2024-03-03.
  return {
      {R"({"resourceType":"Patient","id":"p1","extension":[{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex","valueCode":"F"}],)"
       R"("identifier":[{"system":"urn:ids","value":"X-1"},{"type":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v2-0203","code":"MR"}]},"value":"MRN-1"}],)"
       R"("name":[{"use":"usual","family":"Usual","given":["U"]},{"use":"official","family":"Official","given":["Ada","May"]}],)"
       R"("gender":"male","birthDate":"1960-05","generalPractitioner":[{"reference":"Practitioner/d1","display":"Dr A"}],"managingOrganization":{"display":"Clinic One"}})",
       "urn:uuid:11111111-0000-4000-8000-000000000001"},
      {R"({"resourceType":"Patient","id":"p2","name":[{"family":"Second","given":["Bo"]}],"identifier":[{"value":"ID-2"}],"gender":"female","birthDate":"1955-02-03"})",
       "urn:uuid:11111111-0000-4000-8000-000000000002"},
      {R"({"resourceType":"Observation","id":"o1","status":"final","category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"vital-signs"}]}],)"
       R"("code":{"coding":[{"system":"http://loinc.org","code":"8867-4","display":"Heart rate"}]},"subject":{"reference":"$P1"},)"
       R"("effectiveDateTime":"2024-03-02T10:15:00+01:00","valueQuantity":{"value":72.5,"unit":"/min","system":"http://unitsofmeasure.org","code":"/min"}})",
       "urn:uuid:o1"},
      {R"({"resourceType":"Observation","id":"o2","status":"final","code":{"coding":[{"system":"http://loinc.org","code":"1234-5"}]},"subject":{"reference":"$P2"},)"
       R"("effectivePeriod":{"start":"2023-01","end":"2023-02-15"},"valueCodeableConcept":{"coding":[{"system":"http://snomed.info/sct","code":"260385009","display":"Negative"}]}})",
       "urn:uuid:o2"},
      {R"({"resourceType":"Condition","id":"c1","clinicalStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/condition-clinical","code":"active"}]},)"
       R"("verificationStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/condition-ver-status","code":"confirmed"}]},)"
       R"("code":{"coding":[{"system":"http://hl7.org/fhir/sid/icd-10-cm","code":"C50.911"}]},"bodySite":[{"coding":[{"system":"http://snomed.info/sct","code":"80248007"}]}],)"
       R"("subject":{"reference":"$P1"},"onsetDateTime":"2020","abatementPeriod":{"start":"2021-06-01"}})",
       "urn:uuid:c1"},
      {R"({"resourceType":"Procedure","id":"pr1","status":"completed","code":{"coding":[{"system":"http://www.ama-assn.org/go/cpt","code":"45378"}]},"subject":{"reference":"$P2"},)"
       R"("performedPeriod":{"start":"2019-04-01T09:00:00Z","end":"2019-04-01T10:00:00Z"}})",
       "urn:uuid:pr1"},
      {R"({"resourceType":"Encounter","id":"e1","status":"finished","type":[{"coding":[{"system":"http://snomed.info/sct","code":"185349003"}]}],"subject":{"reference":"$P1"},)"
       R"("period":{"start":"2024-03-02","end":"2024-03-03"},"hospitalization":{"dischargeDisposition":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/discharge-disposition","code":"home"}]}}})",
       "urn:uuid:e1"},
      {R"({"resourceType":"Coverage","id":"cov1","status":"active","type":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-ActCode","code":"PUBLICPOL"}]},)"
       R"("beneficiary":{"reference":"$P2"},"period":{"start":"2020-01-01"}})",
       "urn:uuid:cov1"},
      {R"({"resourceType":"MedicationRequest","id":"m1","status":"active","intent":"order","medicationCodeableConcept":{"coding":[{"system":"http://www.nlm.nih.gov/research/umls/rxnorm","code":"197361"}]},)"
       R"("subject":{"reference":"$P1"},"authoredOn":"2024-01-05"})",
       "urn:uuid:m1"},
      {R"({"resourceType":"Claim","id":"cl1","status":"active","patient":{"reference":"$P1"}})", "urn:uuid:cl1"},
  };
}

inline std::string withReferences(std::string json, const std::string& p1, const std::string& p2) {
  for (auto [mark, value] : {std::pair<std::string, std::string>{"$P1", p1}, {"$P2", p2}}) {
    // The search starts from the front again after each replacement, so a value must not contain
    // its own mark or the loop would not end.
    for (std::size_t at; (at = json.find(mark)) != std::string::npos;) json.replace(at, mark.size(), value);
  }
  return json;
}

// Resource k, counted from 1, lands on line k, as long as its JSON holds no line break.
inline std::string asNdjson(const std::vector<FixtureResource>& resources) {
  std::string text;
  for (const FixtureResource& r : resources) text += withReferences(r.json, "Patient/p1", "Patient/p2") + "\n";
  return text;
}

// A collection Bundle: line 1 opens it, then each entry takes two lines, its
// fullUrl and then its resource, so entry k's resource starts on line 2k + 1.
inline std::string asBundle(const std::vector<FixtureResource>& resources) {
  // The references go to these two patients' URLs whatever the caller passes, so a reordered or
  // shortened list still points at the same patients.
  const std::vector<FixtureResource> patients = smallExport();
  std::string text = R"({"resourceType":"Bundle","type":"collection","entry":[)"
                     "\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    text += R"({"fullUrl":")" + resources[i].fullUrl + "\",\n";
    text += R"("resource":)" + withReferences(resources[i].json, patients[0].fullUrl, patients[1].fullUrl) + "}";
    text += i + 1 < resources.size() ? ",\n" : "\n";
  }
  return text + "]}\n";
}

// Every value of a fact but where it was read, as one line for comparisons.
inline std::string factText(const record::Fact& f) {
  std::string text = std::to_string(static_cast<int>(f.type)) + " " + f.id + " " + f.status + " " + f.verification +
                     " " + f.intent + " |";
  // The lists keep their order and each ends in a bar, so a code that moved from one list to
  // another changes the text.
  for (const auto* list : {&f.code, &f.category, &f.bodySite, &f.valueCodes}) {
    for (const record::Coding& c : *list) text += " " + c.system + "#" + c.code + "#" + c.display;
    text += " |";
  }
  // to_string writes six decimals, so 72.5 becomes 72.500000 and a difference past the sixth place
  // doesn't show.
  if (f.valueQuantity)
    text += " " + std::to_string(f.valueQuantity->value) + f.valueQuantity->unit + f.valueQuantity->system +
            f.valueQuantity->code;
  text += " " + f.valueText + (f.hasValue ? " value" : " -") + " " + f.when.start.text + ".." + f.when.end.text + " " +
          f.abatement.start.text + ".." + f.abatement.end.text;
  return text;
}

// sexExtension and the facts are not part of the text, so a difference there has to be checked
// apart.
inline std::string patientText(const record::PatientRecord& p) {
  return p.id + " " + p.family + " " + p.given + " " + p.mrn + " " + p.birthDate.text + " " + p.gender + " " + p.sex +
         " " + p.clinician + " " + p.organization;
}

// Returns the first match in patient order, or null if there is none. The pointer leads into the
// panel, so it must not outlive the panel or a change to its lists.
inline const record::Fact* findFact(const record::RecordPanel& panel, const std::string& id) {
  for (const auto& p : panel.patients) {
    for (const auto& f : p.facts) {
      if (f.id == id) return &f;
    }
  }
  return nullptr;
}

inline const record::PatientRecord* findPatient(const record::RecordPanel& panel, const std::string& id) {
  for (const auto& p : panel.patients) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The messages of a problem list as "file line N: message" texts.
inline std::vector<std::string> problemTexts(const ProblemList& list) {
  std::vector<std::string> texts;
  for (const ImportProblem& p : list.first) {
    texts.push_back(fs::path(p.file).filename().string() + " line " + std::to_string(p.line) +
                    (p.entry ? " entry " + std::to_string(p.entry) : "") + ": " + p.message);
  }
  return texts;
}

}  // namespace tavrin::importer::testing
