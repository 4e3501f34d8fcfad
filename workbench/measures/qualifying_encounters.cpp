// "Qualifying Encounters" of AdultOutpatientEncounters 4.19.000 and of
// CMS124FHIRCervicalCancerScreening 0.4.000: a finished encounter of one of the listed types whose
// period lies within the measurement period (during day of).
#include <span>

#include "measure_context.h"
#include "value_set_urls.h"

namespace tavrin::measures {
namespace {

constexpr std::string_view adultOutpatientSets[] = {
    vs::officeVisit,           vs::annualWellnessVisit,    vs::preventiveEstablished18Up,
    vs::preventiveInitial18Up, vs::homeHealthcareServices, vs::virtualEncounter,
    vs::telephoneVisits,
};

constexpr std::string_view cervicalSets[] = {
    vs::officeVisit,     vs::preventiveEstablished18Up, vs::preventiveInitial18Up, vs::homeHealthcareServices,
    vs::telephoneVisits, vs::virtualEncounter,
};

Finding encounterDuringPeriod(const MeasureContext& ctx, std::span<const std::string_view> sets) {
  Finding best;
  for (const Fact& f : ctx.patient.facts) {
    if (!ctx.reads(f, record::ResourceType::Encounter, encounterPerformed)) continue;
    for (std::string_view set : sets) {
      if (!ctx.inSet(f, set)) continue;
      keep(best, {includedIn(ctx.interval(f), ctx.period.firstDay, ctx.period.lastDay), &f, "qualifying visit"});
      break;
    }
    if (best.truth == Truth::yes) break;
  }
  return best;
}

}  // namespace

Finding qualifyingEncounters(const MeasureContext& ctx) { return encounterDuringPeriod(ctx, adultOutpatientSets); }

Finding cervicalQualifyingEncounters(const MeasureContext& ctx) { return encounterDuringPeriod(ctx, cervicalSets); }

}  // namespace tavrin::measures
