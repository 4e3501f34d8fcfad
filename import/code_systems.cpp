#include "code_systems.h"

namespace tavrin::importer {
namespace {

constexpr std::string_view knownSystems[] = {
    "http://loinc.org",
    "http://snomed.info/sct",
    "http://www.cms.gov/Medicare/Coding/ICD10",  // ICD-10-PCS
    "http://www.ama-assn.org/go/cpt",            // CPT
    "https://www.cms.gov/Medicare/Coding/HCPCSReleaseCodeSets",
    "http://www.cms.gov/Medicare/Coding/HCPCSReleaseCodeSets",
    "http://www.nlm.nih.gov/research/umls/rxnorm",
    "http://unitsofmeasure.org",          // UCUM
    "http://nucc.org/provider-taxonomy",  // NUCC
};

// Families of systems named by a common start: HL7's terminology, FHIR's own
// systems (ICD-10-CM, ICD-9-CM, CVX and NDC are http://hl7.org/fhir/sid/...)
// and OIDs.
constexpr std::string_view knownPrefixes[] = {
    "http://terminology.hl7.org/CodeSystem/",
    "http://hl7.org/fhir/",
    "urn:oid:",
};

}  // namespace

bool isKnownCodeSystem(std::string_view system) {
  for (const std::string_view known : knownSystems) {
    if (system == known) return true;
  }
  for (const std::string_view prefix : knownPrefixes) {
    if (system.size() > prefix.size() && system.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace tavrin::importer
