#pragma once
// The codes lung screening reads from a record, as data, with where each comes from. There is no
// eCQM for lung cancer screening; eligibility follows USPSTF 2021 (tavrin/risk's
// uspstfLdctEligibility) and the screening test is an annual low-dose CT of the chest.
#include <string_view>

#include "measure_codes.h"

namespace tavrin::measures::lung {

enum class Smoking : unsigned char { current, former, never, unknown };

struct SmokingAnswer {
  Code code;
  Smoking meaning;
};

// Tobacco smoking status: LOINC 72166-2 (US Core Smoking Status Observation Codes).
inline constexpr Code smokingStatus{systems::loinc, "72166-2", "Tobacco smoking status"};

// Its answers: the SNOMED CT codes of US Core's smoking status value set
// (http://hl7.org/fhir/us/core/ValueSet/us-core-observation-smokingstatus) and the LOINC answers of
// the IPS current smoking status value set (current-smoking-status-uv-ips). "Smoker, current status
// unknown" does not tell a current from a former smoker.
inline constexpr SmokingAnswer smokingAnswers[] = {
    {{systems::snomed, "449868002", "Current every day smoker"}, Smoking::current},
    {{systems::snomed, "428041000124106", "Current some day smoker"}, Smoking::current},
    {{systems::snomed, "428071000124103", "Current Heavy tobacco smoker"}, Smoking::current},
    {{systems::snomed, "428061000124105", "Current Light tobacco smoker"}, Smoking::current},
    {{systems::snomed, "8517006", "Former smoker"}, Smoking::former},
    {{systems::snomed, "266919005", "Never smoker"}, Smoking::never},
    {{systems::snomed, "77176002", "Smoker, current status unknown"}, Smoking::unknown},
    {{systems::snomed, "266927001", "Unknown if ever smoked"}, Smoking::unknown},
    {{systems::loinc, "LA18976-3", "Current every day smoker"}, Smoking::current},
    {{systems::loinc, "LA18977-1", "Current some day smoker"}, Smoking::current},
    {{systems::loinc, "LA18981-3", "Heavy tobacco smoker"}, Smoking::current},
    {{systems::loinc, "LA18982-1", "Light tobacco smoker"}, Smoking::current},
    {{systems::loinc, "LA15920-4", "Former smoker"}, Smoking::former},
    {{systems::loinc, "LA18978-9", "Never smoker"}, Smoking::never},
    {{systems::loinc, "LA18979-7", "Smoker, current status unknown"}, Smoking::unknown},
    {{systems::loinc, "LA18980-5", "Unknown if ever smoked"}, Smoking::unknown},
};

// Cigarette pack-years, a Quantity: SNOMED CT 401201003 (US Core's pack-years example) and
// 782516008 (the calculated lifetime pack-years observable of the smoking status type codes).
inline constexpr Code packYears[] = {
    {systems::snomed, "401201003", "Cigarette pack-years"},
    {systems::snomed, "782516008", "Number of calculated pack years for cumulative lifetime tobacco exposure"},
};

// The date smoking stopped, a dateTime: LOINC 74010-0 and SNOMED CT 160625004, which the
// Australian primary care profile of tobacco smoking (date ceased) pairs.
inline constexpr Code quitDate[] = {
    {systems::loinc, "74010-0", "Date quit tobacco smoking"},
    {systems::snomed, "160625004", "Date ceased smoking"},
};

// A low-dose CT of the chest: SNOMED CT 16334891000119106 and HCPCS G0297 (Medicare's code for
// the screening scan until its replacement by a CPT code in 2021; CPT is not shipped). G0296 is
// the counselling visit before screening, not the scan, and is not listed.
inline constexpr Code lowDoseCt[] = {
    {systems::snomed, "16334891000119106", "Low dose computed tomography of chest without contrast"},
    {systems::hcpcs, "G0297", "Low dose CT scan (LDCT) for lung cancer screening"},
};

inline constexpr int ageLow = 50;
inline constexpr int ageHigh = 80;

}  // namespace tavrin::measures::lung
