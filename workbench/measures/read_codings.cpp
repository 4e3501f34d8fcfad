/*
 * Builds one set of coding keys from four sources: the value sets, the codes the logic names
 * directly, the lung code lists and the calculators' lab codes. Lookups then ask whether a coding
 * belongs to that set. Both sides build their key with codingKey, so a change to the key's form
 * has to reach the constructor and contains together.
 */
#include "tavrin/measures/read_codings.h"

#include <span>

#include "lung_codes.h"
#include "measure_codes.h"
#include "record_calculator_codes.h"
#include "tavrin/measures/default_value_sets.h"

namespace tavrin::measures {
namespace {

// The codes the logic names directly, in the code or value of a fact.
constexpr Code directCodes[] = {
    codes::dischargeToFacilityForHospice,
    codes::dischargeToHomeForHospice,
    codes::hospiceCareMds,
    codes::yes,
    codes::facitPal,
    codes::housingStatus,
    codes::livesInNursingHome,
    codes::medicalEquipmentUsed,
    lung::smokingStatus,
};

}  // namespace

ReadCodings::ReadCodings(const ValueSetIndex& valueSets) {
  // A URL the index can't find is skipped without an error, so its codes are simply absent from
  // the set and contains answers false for them.
  for (std::string_view url : measureValueSetUrls())
    if (const ValueSet* set = valueSets.find(url))
      for (const ValueSetCode& c : set->codes) keys_.insert(codingKey(c.system, c.code));
  for (const Code& c : directCodes) keys_.insert(codingKey(c.system, c.code));
  for (std::span<const Code> list : {std::span<const Code>(lung::packYears), std::span<const Code>(lung::quitDate),
                                     std::span<const Code>(lung::lowDoseCt)})
    for (const Code& c : list) keys_.insert(codingKey(c.system, c.code));
  for (const Code& c : recordCalculatorCodes()) keys_.insert(codingKey(c.system, c.code));
}

bool ReadCodings::contains(std::string_view system, std::string_view code) const {
  return keys_.count(codingKey(system, code)) != 0;
}

}  // namespace tavrin::measures
