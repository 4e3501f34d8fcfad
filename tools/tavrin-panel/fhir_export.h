#pragma once
// The synthetic panel written as a FHIR R4 export, so that realistic,
// reproducible exports of any size exist without outside data: the patients,
// an annual visit on each one's last encounter, the test that each screening
// row's last completed date stands for, smoking and liver facts from the
// chart, on request a dense history of routine visits with vital signs, and
// the care the screening measures read beyond the rows (fhir_care.h): visits
// into the panel's year, other tests, and the reasons to exclude a few.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrin {

struct FhirExportOptions {
  std::uint32_t seed = 0;
  // Patients beyond the first 1000 come from the panels of the following
  // seeds, with ids and MRNs made unique.
  std::uint32_t patients = 1000;
  // Routine visits per patient, each with five vital-sign observations.
  std::uint32_t routineVisits = 0;
};

// Receives each resource as one line of JSON with its resource type.
using ResourceSink = std::function<void(std::string_view resourceType, std::string_view json)>;

void writeFhirResources(const FhirExportOptions& options, const ResourceSink& sink);

}  // namespace tavrin
