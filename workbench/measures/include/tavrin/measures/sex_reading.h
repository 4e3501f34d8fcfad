#pragma once
// Where the worklist reads a patient's sex differently from the breast and
// cervical measures. The measures (CMS125/CMS124 FHIR 0.4.000, "Initial
// Population": Patient.sex = '248152002') read only the US Core sex
// extension's valueCode; the worklist reads the extension's code (valueCode
// or valueCoding, F/M or SNOMED CT), else gender, so that a clinic's export
// without the extension still gets its breast and cervical rows.
#include <cstddef>
#include <string>

#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

// Whether the worklist takes the patient as female while the measures leave
// the patient out for sex.
bool worklistOnlyReadsFemale(const record::PatientRecord& p);

// The note a row of such a patient carries; empty for any other patient.
std::string sexReadingNote(const record::PatientRecord& p);

struct SexReadingCounts {
  std::size_t noExtension = 0;     // no extension's valueCode: female by gender or a valueCoding
  std::size_t otherExtension = 0;  // an extension's valueCode other than 248152002 read as female
};
SexReadingCounts countSexReadings(const record::RecordPanel& panel);
// The counts in words, for the Measures view and the command line; empty when both are 0.
std::string sexReadingSummary(const SexReadingCounts& counts);

}  // namespace tavrin::measures
