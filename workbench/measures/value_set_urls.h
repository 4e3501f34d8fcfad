/*
 * Gives the measures' code one named constant per value set, so that a set is looked up by name
 * and the long identifier is written in a single place. The constants are the keys handed to a
 * ValueSetIndex, which compares them with the loaded sets' URLs as exact strings. The array at the
 * end repeats them for completeness checks. It is kept by hand and its length is deduced, so a
 * constant added above but left out of the array still compiles and simply escapes those checks.
 */
#pragma once
// The value sets the measures name, by their canonical (VSAC OID) URL, as declared in
// CMS125FHIRBreastCancerScreening 0.4.000, CMS130FHIRColorectalCancerScreening 0.4.000,
// CMS124FHIRCervicalCancerScreening 0.4.000, AdultOutpatientEncounters 4.19.000, Hospice 6.18.000,
// PalliativeCare 1.18.000 and AdvancedIllnessandFrailty 1.27.000. scripts/make-default-valuesets.py
// reads this file to pick the sets the project ships.
#include <string_view>

namespace tavrin::measures::vs {

// Joined to each identifier by the compiler's concatenation of adjacent string literals, so the
// constants stay compile-time views of static text that can be stored without lifetime concerns.
// The prefix is part of the key: another scheme, a lost final slash or an appended version would
// make the lookup miss. It is undefined again after the last constant so that the macro does not
// leak into files that include this header.
#define TAVRIN_VSAC "http://cts.nlm.nih.gov/fhir/ValueSet/"

// AdultOutpatientEncounters 4.19.000 (and CMS124's own qualifying encounters)
inline constexpr std::string_view annualWellnessVisit = TAVRIN_VSAC "2.16.840.1.113883.3.526.3.1240";
// A mistyped identifier is not caught by the compiler. The lookup then finds no set, and
// membership tests answer false just as they do for a code that is not in the set.
inline constexpr std::string_view homeHealthcareServices = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1016";
inline constexpr std::string_view officeVisit = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1001";
inline constexpr std::string_view virtualEncounter = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1089";
// Differs from the next constant in the final number alone, 1025 against 1023. If the two were
// swapped, both lookups would still succeed and return the wrong set, so compare the last digits
// when editing.
inline constexpr std::string_view preventiveEstablished18Up = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1025";
inline constexpr std::string_view preventiveInitial18Up = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1023";
inline constexpr std::string_view telephoneVisits = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1080";

// Hospice 6.18.000
inline constexpr std::string_view encounterInpatient = TAVRIN_VSAC "2.16.840.1.113883.3.666.5.307";
inline constexpr std::string_view hospiceCareAmbulatory = TAVRIN_VSAC "2.16.840.1.113883.3.526.3.1584";
// Shorter than most of its neighbours, and the repeated 1003 belongs to the identifier. The
// identifiers vary in depth, so they cannot be built from a common stem and are written out in
// full.
inline constexpr std::string_view hospiceEncounter = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.1003";
inline constexpr std::string_view hospiceDiagnosis = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.1165";

// PalliativeCare 1.18.000
inline constexpr std::string_view palliativeCareEncounter = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1090";
inline constexpr std::string_view palliativeCareIntervention = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1135";
inline constexpr std::string_view palliativeCareDiagnosis = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.1167";

// AdvancedIllnessandFrailty 1.27.000
inline constexpr std::string_view advancedIllness = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.110.12.1082";
inline constexpr std::string_view dementiaMedications = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.196.12.1510";
inline constexpr std::string_view frailtyDevice = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.118.12.1300";
inline constexpr std::string_view frailtyDiagnosis = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.113.12.1074";
inline constexpr std::string_view frailtyEncounter = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.101.12.1088";
inline constexpr std::string_view frailtySymptom = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.113.12.1075";

// CMS125FHIRBreastCancerScreening 0.4.000
inline constexpr std::string_view bilateralMastectomy = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1005";
inline constexpr std::string_view historyOfBilateralMastectomy = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1068";
inline constexpr std::string_view mammography = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.108.12.1018";
// Left and right have separate sets here, and so do the unilateral procedures below. A lookup by
// one URL does not see codes listed under the other side alone, so code that needs both sides has
// to query both.
inline constexpr std::string_view statusPostLeftMastectomy = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1069";
inline constexpr std::string_view statusPostRightMastectomy = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1070";
inline constexpr std::string_view unilateralMastectomyLeft = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1133";
inline constexpr std::string_view unilateralMastectomyRight = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1134";
// A set of its own for procedures whose side is not given: a match here does not tell left from
// right.
inline constexpr std::string_view unilateralMastectomyUnspecified =
    TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1071";

// CMS130FHIRColorectalCancerScreening 0.4.000
inline constexpr std::string_view colonoscopy = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.108.12.1020";
inline constexpr std::string_view ctColonography = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.108.12.1038";
// Each colorectal test has its own set instead of one shared set, which lets the worklist give
// each kind its own span of years and its own wording.
inline constexpr std::string_view fecalOccultBloodTest = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1011";
inline constexpr std::string_view sdnaFitTest = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.108.12.1039";
inline constexpr std::string_view flexibleSigmoidoscopy = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1010";
inline constexpr std::string_view malignantNeoplasmOfColon = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.108.12.1001";
inline constexpr std::string_view totalColectomy = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1019";

// CMS124FHIRCervicalCancerScreening 0.4.000
inline constexpr std::string_view absenceOfCervix = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.111.12.1016";
inline constexpr std::string_view hpvTest = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.110.12.1059";
inline constexpr std::string_view hysterectomyNoResidualCervix = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.198.12.1014";
inline constexpr std::string_view papTest = TAVRIN_VSAC "2.16.840.1.113883.3.464.1003.108.12.1017";

#undef TAVRIN_VSAC

// Every set above, for checks that a value set index holds what the measures need.
inline constexpr std::string_view allMeasureValueSets[] = {
    annualWellnessVisit,
    homeHealthcareServices,
    officeVisit,
    virtualEncounter,
    preventiveEstablished18Up,
    preventiveInitial18Up,
    telephoneVisits,
    encounterInpatient,
    hospiceCareAmbulatory,
    hospiceEncounter,
    hospiceDiagnosis,
    palliativeCareEncounter,
    palliativeCareIntervention,
    palliativeCareDiagnosis,
    advancedIllness,
    dementiaMedications,
    frailtyDevice,
    frailtyDiagnosis,
    frailtyEncounter,
    frailtySymptom,
    bilateralMastectomy,
    historyOfBilateralMastectomy,
    mammography,
    statusPostLeftMastectomy,
    statusPostRightMastectomy,
    unilateralMastectomyLeft,
    unilateralMastectomyRight,
    unilateralMastectomyUnspecified,
    colonoscopy,
    ctColonography,
    fecalOccultBloodTest,
    sdnaFitTest,
    flexibleSigmoidoscopy,
    malignantNeoplasmOfColon,
    totalColectomy,
    absenceOfCervix,
    hpvTest,
    hysterectomyNoResidualCervix,
    papTest,
};

}  // namespace tavrin::measures::vs
