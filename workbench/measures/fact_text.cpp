/*
 * Builds the short texts that let a reader trace a fact back to the imported file. factEvidence
 * joins a label and date from the caller with the type name, the code system's short name and the
 * source position, using the other functions here for those parts. Values that have no name or
 * position are left out, shown as they are or replaced by a placeholder, so a text is still
 * produced.
 */
#include "tavrin/measures/fact_text.h"

#include "day_logic.h"

namespace tavrin::measures {

std::string whenText(const record::TimeSpan& when) {
  // Ten characters cover a full date: "2024-03-02T09:30:00Z" becomes "2024-03-02", while the
  // shorter "2024-03" is kept whole because substr stops at the end of the string.
  if (when.start.present()) return when.start.text.substr(0, 10);
  if (when.end.present()) return when.end.text.substr(0, 10);
  return when.age.present() ? ageText(when.age) : "(no date)";
}

std::string_view resourceTypeName(record::ResourceType type) {
  using record::ResourceType;
  switch (type) {
    case ResourceType::Patient: return "Patient";
    case ResourceType::Encounter: return "Encounter";
    case ResourceType::Condition: return "Condition";
    case ResourceType::Procedure: return "Procedure";
    case ResourceType::Observation: return "Observation";
    case ResourceType::DiagnosticReport: return "DiagnosticReport";
    case ResourceType::MedicationRequest: return "MedicationRequest";
    case ResourceType::DeviceRequest: return "DeviceRequest";
    case ResourceType::ServiceRequest: return "ServiceRequest";
    case ResourceType::Coverage: return "Coverage";
  }
  // Reached only by a value outside the cases above; the empty view then adds nothing to the text.
  return {};
}

std::string_view codeSystemName(std::string_view uri) {
  struct Name {
    std::string_view uri, name;
  };
  static constexpr Name names[] = {
      {"http://loinc.org", "LOINC"},
      {"http://snomed.info/sct", "SNOMED"},
      {"http://hl7.org/fhir/sid/icd-10-cm", "ICD-10-CM"},
      {"http://www.cms.gov/Medicare/Coding/ICD10", "ICD-10-PCS"},
      {"http://www.nlm.nih.gov/research/umls/hcpcs", "HCPCS"},
      {"http://www.ama-assn.org/go/cpt", "CPT"},
      {"http://www.nlm.nih.gov/research/umls/rxnorm", "RxNorm"},
      {"http://hl7.org/fhir/sid/cvx", "CVX"},
  };
  // The whole URI must match. An unlisted one is returned as the caller's own view, so the string
  // behind it must outlive the result.
  for (const Name& n : names)
    if (n.uri == uri) return n.name;
  return uri;
}

std::string sourceText(const record::RecordPanel& panel, const record::Source& source) {
  std::string text = "file ";
  // A file index past the end of the panel's list prints "?" instead of reading out of bounds.
  text += source.file < panel.files.size() ? panel.files[source.file] : "?";
  if (source.entry > 0) {
    text += " entry " + std::to_string(source.entry);
    if (source.line > 0) text += " (line " + std::to_string(source.line) + ")";
  } else {
    text += " line " + std::to_string(source.line);
  }
  return text;
}

std::string factEvidence(const record::RecordPanel& panel, const record::Fact& fact, std::string_view label,
                         std::string_view date, const record::Coding* coding) {
  // The caller's coding takes precedence. The emptiness check must come before front(), which is
  // undefined on an empty list; with no coding at all, only the type and source stand in the
  // brackets.
  if (!coding && !fact.code.empty()) coding = &fact.code.front();
  std::string text(label);
  if (!date.empty()) {
    text += ' ';
    text += date;
  }
  text += " (";
  text += resourceTypeName(fact.type);
  if (coding) {
    text += ", ";
    text += codeSystemName(coding->system);
    text += ' ';
    text += coding->code;
  }
  text += ", " + sourceText(panel, fact.source) + ")";
  return text;
}

}  // namespace tavrin::measures
