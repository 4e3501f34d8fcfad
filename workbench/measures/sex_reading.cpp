/*
 * Explains and counts the patients whom the worklist takes as female but the measure does not.
 * worklistOnlyReadsFemale is the single test for this, and both the note for one patient and the
 * panel count go through it, so they cannot disagree on who is affected. The counts then feed the
 * summary text.
 */
#include "tavrin/measures/sex_reading.h"

#include "screening_measure.h"

namespace tavrin::measures {
namespace {

std::string patients(std::size_t n) { return std::to_string(n) + (n == 1 ? " patient" : " patients"); }

}  // namespace

bool worklistOnlyReadsFemale(const record::PatientRecord& p) {
  // Comparing with "not yes" takes in both the uncertain answer of an empty extension and the no
  // of a different code.
  return p.sex == 'F' && measureSexIsFemale(p) != Truth::yes;
}

std::string sexReadingNote(const record::PatientRecord& p) {
  if (!worklistOnlyReadsFemale(p)) return {};
  const std::string worklist = p.sexExtension.empty() && p.gender == "female"
                                   ? "the worklist uses the recorded gender (female)"
                                   : "the worklist reads the sex extension as female";
  if (p.sexExtension.empty()) return "No US Core sex extension: the measure leaves this patient out; " + worklist;
  return "Sex extension " + p.sexExtension + " is not the code the measure reads (SNOMED CT 248152002): the measure " +
         "leaves this patient out; " + worklist;
}

SexReadingCounts countSexReadings(const record::RecordPanel& panel) {
  SexReadingCounts counts;
  for (const record::PatientRecord& p : panel.patients) {
    if (!worklistOnlyReadsFemale(p)) continue;
    // The conditional picks one of the two counters and increments it, so a patient is counted
    // once: an empty extension goes to noExtension, one such as "UNK" to otherExtension.
    ++(p.sexExtension.empty() ? counts.noExtension : counts.otherExtension);
  }
  return counts;
}

std::string sexReadingSummary(const SexReadingCounts& counts) {
  std::string text;
  if (counts.noExtension)
    text = patients(counts.noExtension) + (counts.noExtension == 1 ? " has" : " have") +
           " no sex extension: the breast and cervical measures leave them out; the worklist uses their recorded "
           "gender.";
  if (counts.otherExtension)
    text += std::string(text.empty() ? "" : " ") + patients(counts.otherExtension) +
            (counts.otherExtension == 1 ? " has" : " have") +
            " a sex extension coded otherwise than SNOMED CT 248152002: the breast and cervical measures leave them "
            "out; the worklist reads them as female.";
  return text;
}

}  // namespace tavrin::measures
