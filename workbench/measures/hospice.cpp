// Hospice 6.18.000 "Has Hospice Services".
#include "measure_context.h"
#include "value_set_urls.h"

namespace tavrin::measures {

// Runs six searches, each pairing a resource type and codes with a status filter and a timing
// test, and merges every finding into one through keep. There is no early return, so a later
// search is still made after an earlier one has found something.
Finding hasHospiceServices(const MeasureContext& ctx) {
  using record::ResourceType;
  const std::int32_t first = ctx.period.firstDay, last = ctx.period.lastDay;
  // Touching the period is enough: care from 2023-11-20 to 2024-01-05 overlaps 2024.
  const auto overlapsPeriod = [&](const Fact& f) { return overlaps(ctx.interval(f), first, last); };
  Finding best;
  // An inpatient stay discharged to hospice care (the disposition is kept in valueCodes).
  keep(best, findFact(ctx, ResourceType::Encounter, vs::encounterInpatient, encounterPerformed,
                      "inpatient stay discharged to hospice", [&](const Fact& f) {
                        const bool toHospice = hasCoding(f.valueCodes, codes::dischargeToHomeForHospice) ||
                                               hasCoding(f.valueCodes, codes::dischargeToFacilityForHospice);
                        // The discharge must fall in the period, not the admission: a stay from
                        // 2023-12-28 to 2024-01-03 counts for 2024. Without a hospice disposition
                        // the result is no, even when the end date is uncertain.
                        return truthOf(toHospice) && endsDuring(ctx.interval(f), first, last);
                      }));
  keep(best, findFact(ctx, ResourceType::Encounter, vs::hospiceEncounter, encounterPerformed, "hospice encounter",
                      overlapsPeriod));
  // The code only identifies the question, so the recorded answer must also be yes.
  keep(best,
       findCoded(ctx, ResourceType::Observation, codes::hospiceCareMds, assessmentPerformed, "hospice care assessment",
                 [&](const Fact& f) { return truthOf(hasCoding(f.valueCodes, codes::yes)) && overlapsPeriod(f); }));
  // An order is placed at a single date, so only the start of its timing is tested.
  keep(best,
       findFact(ctx, ResourceType::ServiceRequest, vs::hospiceCareAmbulatory, interventionOrder, "hospice care order",
                [&](const Fact& f) { return within(DayPoint::of(f.when.start), first, last); }));
  keep(best, findFact(ctx, ResourceType::Procedure, vs::hospiceCareAmbulatory, procedurePerformed, "hospice care",
                      overlapsPeriod));
  // A condition's span runs from onset to abatement, which are stored apart, hence prevalence
  // rather than interval.
  keep(best, findFact(ctx, ResourceType::Condition, vs::hospiceDiagnosis, verifiedCondition, "hospice diagnosis",
                      [&](const Fact& f) { return overlaps(ctx.prevalence(f), first, last); }));
  return best;
}

}  // namespace tavrin::measures
