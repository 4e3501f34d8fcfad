// PalliativeCare 1.18.000 "Has Palliative Care in the Measurement Period".
#include "measure_context.h"
#include "value_set_urls.h"

namespace tavrin::measures {

// Runs four searches into one finding. A certain match from a later search replaces an uncertain
// earlier one, while between equals the earlier search supplies the fact and its wording.
Finding hasPalliativeCare(const MeasureContext& ctx) {
  using record::ResourceType;
  const std::int32_t first = ctx.period.firstDay, last = ctx.period.lastDay;
  const auto overlapsPeriod = [&](const Fact& f) { return overlaps(ctx.interval(f), first, last); };
  Finding best;
  keep(best, findCoded(ctx, ResourceType::Observation, codes::facitPal, assessmentPerformed,
                       "palliative care assessment (FACIT-Pal)", overlapsPeriod));
  // A diagnosis is tested by its prevalence interval, not its recorded timing, so one that began
  // before the period still counts if it reaches into it.
  keep(best,
       findFact(ctx, ResourceType::Condition, vs::palliativeCareDiagnosis, verifiedCondition,
                "palliative care diagnosis", [&](const Fact& f) { return overlaps(ctx.prevalence(f), first, last); }));
  keep(best, findFact(ctx, ResourceType::Encounter, vs::palliativeCareEncounter, encounterPerformed,
                      "palliative care encounter", overlapsPeriod));
  keep(best, findFact(ctx, ResourceType::Procedure, vs::palliativeCareIntervention, procedurePerformed,
                      "palliative care intervention", overlapsPeriod));
  return best;
}

}  // namespace tavrin::measures
