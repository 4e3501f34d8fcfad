#pragma once
// Which facts a measure reads: the Status 1.15.000 filters (the state a resource must be in to
// count) and code matching.
#include <span>
#include <string_view>

#include "measure_codes.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

using record::Fact;

bool encounterPerformed(const Fact& f);        // isEncounterPerformed: status 'finished'
bool procedurePerformed(const Fact& f);        // isProcedurePerformed / isInterventionPerformed: ~ 'completed'
bool assessmentPerformed(const Fact& f);       // isAssessmentPerformed: final, amended, corrected
bool laboratoryTestPerformed(const Fact& f);   // isLaboratoryTestPerformed: final, amended, corrected
bool diagnosticStudyPerformed(const Fact& f);  // isDiagnosticStudyPerformed: as above and category imaging
bool verifiedCondition(const Fact& f);         // verified(): no verification status, or a positive one
bool deviceOrderPersonalUse(const Fact& f);    // isDeviceOrderPersonalUseDevices: active|completed, an order
bool interventionOrder(const Fact& f);         // isInterventionOrder: active|completed, an order
bool medicationActive(const Fact& f);          // isMedicationActive: active, an order
bool symptom(const Fact& f);                   // isSymptom: preliminary, final, amended, corrected
bool smokingStatusRecorded(const Fact& f);     // isObservationSmokingStatus: final

bool hasCoding(std::span<const record::Coding> codings, const Code& code);
bool hasCode(const Fact& f, const Code& code);

}  // namespace tavrin::measures
