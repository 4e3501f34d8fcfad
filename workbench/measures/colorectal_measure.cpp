// CMS130FHIRColorectalCancerScreening 0.4.000: adults 46–75 at the end of the period with a
// qualifying visit; FOBT in the period, sDNA-FIT within 3 years, flexible sigmoidoscopy or CT
// colonography within 5, colonoscopy within 10 (the period and the years before it).
#include "screening_measure.h"
#include "value_set_urls.h"

namespace tavrin::measures {
namespace {

using record::ResourceType;

// The number after the TestDate counts the years before the period, so it is one less than the
// span: 0 is the period alone, 2 gives 3 years, 4 gives 5 and 9 gives 10. The two laboratory rows
// also set the flag the cervical table uses for tests that need a result.
constexpr TestKind colorectalTests[] = {
    {"Fecal occult blood test", "fecal occult blood test", vs::fecalOccultBloodTest, ResourceType::Observation,
     laboratoryTestPerformed, TestDate::latest, 0, 0, 0, true},
    {"Stool DNA with FIT test", "stool DNA with FIT test", vs::sdnaFitTest, ResourceType::Observation,
     laboratoryTestPerformed, TestDate::latest, 2, 0, 0, true},
    {"Flexible sigmoidoscopy", "flexible sigmoidoscopy", vs::flexibleSigmoidoscopy, ResourceType::Procedure,
     procedurePerformed, TestDate::intervalEnd, 4},
    {"CT colonography", "CT colonography", vs::ctColonography, ResourceType::Observation, diagnosticStudyPerformed,
     TestDate::intervalEnd, 4},
    {"Colonoscopy", "colonoscopy", vs::colonoscopy, ResourceType::Procedure, procedurePerformed, TestDate::intervalEnd,
     9},
};

Finding colorectalExclusions(const MeasureContext& ctx) {
  Finding best = hasHospiceServices(ctx);
  // A definite hospice finding ends the work here; an uncertain one is kept while the other
  // exclusions are tried.
  if (best.truth == Truth::yes) return best;
  // A condition is judged by when it starts, the colectomy below by when it ends, both against the
  // period's last day.
  keep(best,
       findFact(ctx, ResourceType::Condition, vs::malignantNeoplasmOfColon, verifiedCondition, "colorectal cancer",
                [&](const Fact& f) { return startsOnOrBefore(ctx.prevalence(f), ctx.period.lastDay); }));
  keep(best, findFact(ctx, ResourceType::Procedure, vs::totalColectomy, procedurePerformed, "total colectomy",
                      [&](const Fact& f) { return endsOnOrBefore(ctx.interval(f), ctx.period.lastDay); }));
  keep(best, age66WithAdvancedIllnessAndFrailty(ctx));
  keep(best, age66InNursingHome(ctx));
  keep(best, hasPalliativeCare(ctx));
  return best;
}

// The flag after the ages is false here and true in the breast and cervical specs, which take
// women only.
constexpr MeasureSpec colorectal{
    MeasureId::colorectal, "colorectal cancer screening test", 46, 75, false, qualifyingEncounters, colorectalTests,
    colorectalExclusions};

}  // namespace

const MeasureSpec& colorectalSpec() { return colorectal; }

}  // namespace tavrin::measures
