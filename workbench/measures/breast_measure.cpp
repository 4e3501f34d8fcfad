// CMS125FHIRBreastCancerScreening 0.4.000: women 42–74 at the end of the period with a qualifying
// visit; a mammogram ending between 1 October two years before the period and its end.
#include "screening_measure.h"
#include "value_set_urls.h"

namespace tavrin::measures {
namespace {

using record::ResourceType;

// The 2, 10, 1 set the window's opening: for a 2024 period, 1 October 2022.
constexpr TestKind breastTests[] = {
    {"Mammogram", "mammogram", vs::mammography, ResourceType::Observation, diagnosticStudyPerformed,
     TestDate::intervalEnd, 2, 10, 1},
};

// "Right/Left Mastectomy Diagnosis": status post that side, or an unspecified mastectomy whose
// body site is that side, prevalent on or before the period's end.
Finding mastectomyDiagnosis(const MeasureContext& ctx, std::string_view statusPostSet, const Code& side,
                            std::string_view what) {
  Finding best;
  for (const Fact& f : ctx.patient.facts) {
    if (!ctx.reads(f, ResourceType::Condition, verifiedCondition)) continue;
    // A code that names the side is enough by itself; an unspecified mastectomy counts only when
    // its body site carries this side's code, and is otherwise skipped.
    const bool match = ctx.inSet(f, statusPostSet) ||
                       (ctx.inSet(f, vs::unilateralMastectomyUnspecified) && hasCoding(f.bodySite, side));
    if (!match) continue;
    keep(best, {startsOnOrBeforeEndOf(ctx.prevalence(f), ctx.period.lastDay), &f, what});
    // Nothing can improve on a yes, so the search stops; after an uncertain match it goes on, as a
    // later condition may settle it.
    if (best.truth == Truth::yes) break;
  }
  return best;
}

Finding procedureByPeriodEnd(const MeasureContext& ctx, std::string_view set, std::string_view what) {
  return findFact(ctx, ResourceType::Procedure, set, procedurePerformed, what,
                  [&](const Fact& f) { return endsOnOrBeforeEndOf(ctx.interval(f), ctx.period.lastDay); });
}

Finding breastExclusions(const MeasureContext& ctx) {
  Finding best = hasHospiceServices(ctx);
  // Only a definite yes skips the remaining checks; an uncertain hospice finding stays in best
  // while they run.
  if (best.truth == Truth::yes) return best;

  // Each side is settled on its own, from a diagnosis or a procedure, so a right-side diagnosis
  // can pair with a left-side procedure.
  Finding right = mastectomyDiagnosis(ctx, vs::statusPostRightMastectomy, codes::right, "right mastectomy");
  keep(right, procedureByPeriodEnd(ctx, vs::unilateralMastectomyRight, "right mastectomy"));
  Finding left = mastectomyDiagnosis(ctx, vs::statusPostLeftMastectomy, codes::left, "left mastectomy");
  keep(left, procedureByPeriodEnd(ctx, vs::unilateralMastectomyLeft, "left mastectomy"));
  // Losing one breast does not exclude: both sides must hold, and the facts for both go along as
  // evidence.
  keep(best, {right.truth && left.truth, right.fact, right.what, left.fact, left.what});

  // One of these conditions covers both sides by itself, so it needs no pairing.
  for (const Fact& f : ctx.patient.facts) {
    if (!ctx.reads(f, ResourceType::Condition, verifiedCondition) || !ctx.inSet(f, vs::historyOfBilateralMastectomy))
      continue;
    keep(best, {startsOnOrBeforeEndOf(ctx.prevalence(f), ctx.period.lastDay), &f, "history of bilateral mastectomy"});
  }
  keep(best, procedureByPeriodEnd(ctx, vs::bilateralMastectomy, "bilateral mastectomy"));
  keep(best, age66WithAdvancedIllnessAndFrailty(ctx));
  keep(best, age66InNursingHome(ctx));
  keep(best, hasPalliativeCare(ctx));
  return best;
}

constexpr MeasureSpec breast{MeasureId::breast, "mammogram",     42, 74, true, qualifyingEncounters,
                             breastTests,       breastExclusions};

}  // namespace

// The spec has static storage, so the reference stays valid for callers.
const MeasureSpec& breastSpec() { return breast; }

}  // namespace tavrin::measures
