#pragma once
// Code systems and the single codes the measure logic names directly (not through a value set),
// as data: CMS125FHIRBreastCancerScreening 0.4.000, CMS124FHIRCervicalCancerScreening 0.4.000,
// Hospice 6.18.000, PalliativeCare 1.18.000, AdvancedIllnessandFrailty 1.27.000, Status 1.15.000.
#include <string_view>

namespace tavrin::measures {

struct Code {
  std::string_view system;
  std::string_view code;
  std::string_view display;
};

namespace systems {
inline constexpr std::string_view loinc = "http://loinc.org";
inline constexpr std::string_view snomed = "http://snomed.info/sct";
inline constexpr std::string_view hcpcs = "http://www.nlm.nih.gov/research/umls/hcpcs";
inline constexpr std::string_view observationCategory = "http://terminology.hl7.org/CodeSystem/observation-category";
}  // namespace systems

namespace codes {
// CMS125 / CMS124: the patient's sex.
inline constexpr Code female{systems::snomed, "248152002", "Female (finding)"};
// CMS125: laterality of an unspecified mastectomy diagnosis (Condition.bodySite).
inline constexpr Code left{systems::snomed, "7771000", "Left (qualifier value)"};
inline constexpr Code right{systems::snomed, "24028007", "Right (qualifier value)"};
// Hospice 6.18.000
inline constexpr Code dischargeToFacilityForHospice{systems::snomed, "428371000124100",
                                                    "Discharge to healthcare facility for hospice care (procedure)"};
inline constexpr Code dischargeToHomeForHospice{systems::snomed, "428361000124107",
                                                "Discharge to home for hospice care (procedure)"};
inline constexpr Code hospiceCareMds{systems::loinc, "45755-6", "Hospice care [Minimum Data Set]"};
inline constexpr Code yes{systems::snomed, "373066001", "Yes (qualifier value)"};
// PalliativeCare 1.18.000
inline constexpr Code facitPal{systems::loinc, "71007-9",
                               "Functional Assessment of Chronic Illness Therapy - Palliative Care Questionnaire "
                               "(FACIT-Pal)"};
// AdvancedIllnessandFrailty 1.27.000
inline constexpr Code housingStatus{systems::loinc, "71802-3", "Housing status"};
inline constexpr Code livesInNursingHome{systems::snomed, "160734000", "Lives in nursing home (finding)"};
inline constexpr Code medicalEquipmentUsed{systems::loinc, "98181-1", "Medical equipment used"};
// Status 1.15.000
inline constexpr Code imaging{systems::observationCategory, "imaging", "imaging"};
}  // namespace codes

}  // namespace tavrin::measures
