// CMS124FHIRCervicalCancerScreening 0.4.000: women 24–64 at the end of the period with a
// qualifying visit (its own list); cervical cytology with a result within 3 years, or an HPV
// test with a result within 5 years done at age 30 or older.
#include "screening_measure.h"
#include "value_set_urls.h"

namespace tavrin::measures {
namespace {

using record::ResourceType;

constexpr TestKind cervicalTests[] = {
    {"Cervical cytology", "cervical cytology", vs::papTest, ResourceType::Observation, laboratoryTestPerformed,
     TestDate::latest, 2, 0, 0, true},
    {"HPV test", "HPV test", vs::hpvTest, ResourceType::Observation, laboratoryTestPerformed, TestDate::latest, 4, 0, 0,
     true, 30},
};

Finding cervicalExclusions(const MeasureContext& ctx) {
  Finding best = hasHospiceServices(ctx);
  if (best.truth == Truth::yes) return best;
  keep(best, findFact(ctx, ResourceType::Procedure, vs::hysterectomyNoResidualCervix, procedurePerformed,
                      "hysterectomy with no residual cervix",
                      [&](const Fact& f) { return endsOnOrBeforeEndOf(ctx.interval(f), ctx.period.lastDay); }));
  keep(best, findFact(ctx, ResourceType::Condition, vs::absenceOfCervix, verifiedCondition, "absence of cervix",
                      [&](const Fact& f) { return startsOnOrBeforeEndOf(ctx.prevalence(f), ctx.period.lastDay); }));
  keep(best, hasPalliativeCare(ctx));
  return best;
}

constexpr MeasureSpec cervical{
    MeasureId::cervical, "cervical cancer screening test", 24, 64, true, cervicalQualifyingEncounters, cervicalTests,
    cervicalExclusions};

}  // namespace

const MeasureSpec& cervicalSpec() { return cervical; }

}  // namespace tavrin::measures
