// AdvancedIllnessandFrailty 1.27.000: "Is Age 66 or Older with Advanced Illness and Frailty" and
// "Is Age 66 or Older Living Long Term in a Nursing Home", with CumulativeMedicationDuration
// 6.0.000's medicationRequestPeriod for dementia medications.
#include <vector>

#include "calendar.h"
#include "measure_context.h"
#include "value_set_urls.h"

namespace tavrin::measures {
namespace {

using record::ResourceType;

Finding hasCriteriaIndicatingFrailty(const MeasureContext& ctx) {
  const std::int32_t first = ctx.period.firstDay, last = ctx.period.lastDay;
  const auto overlapsPeriod = [&](const Fact& f) { return overlaps(ctx.interval(f), first, last); };
  Finding best;
  keep(best, findFact(ctx, ResourceType::DeviceRequest, vs::frailtyDevice, deviceOrderPersonalUse,
                      "frailty device order", [&](const Fact& f) { return includedIn(ctx.interval(f), first, last); }));
  keep(best, findCoded(ctx, ResourceType::Observation, codes::medicalEquipmentUsed, assessmentPerformed,
                       "frailty device in use", [&](const Fact& f) {
                         return truthOf(ctx.valueSets.containsAny(vs::frailtyDevice, f.valueCodes)) &&
                                endsDuring(ctx.interval(f), first, last);
                       }));
  keep(best, findFact(ctx, ResourceType::Condition, vs::frailtyDiagnosis, verifiedCondition, "frailty diagnosis",
                      [&](const Fact& f) { return overlaps(ctx.prevalence(f), first, last); }));
  keep(best, findFact(ctx, ResourceType::Encounter, vs::frailtyEncounter, encounterPerformed, "frailty encounter",
                      overlapsPeriod));
  keep(best, findFact(ctx, ResourceType::Observation, vs::frailtySymptom, symptom, "frailty symptom", overlapsPeriod));
  return best;
}

// medicationRequestPeriod() starts on the request's start date; the record keeps authoredOn but not
// the dosage or supply that give its length, so the period is taken to start on authoredOn with an
// unknown end: a start within the window overlaps it, a start before it is uncertain.
Truth medicationPeriodOverlaps(const Fact& request, std::int32_t first, std::int32_t last) {
  const DayPoint start = DayPoint::of(request.when.start);
  if (!start.isDays()) return Truth::uncertain;
  if (onOrBefore(start, last) == Truth::no) return Truth::no;
  if (within(start, first, last) == Truth::yes) return Truth::yes;
  return Truth::uncertain;
}

Finding hasAdvancedIllnessOrDementiaMedication(const MeasureContext& ctx) {
  const std::int32_t first = addYears(ctx.period.firstDay, -1), last = ctx.period.lastDay;
  Finding best;
  keep(best, findFact(ctx, ResourceType::Condition, vs::advancedIllness, verifiedCondition, "advanced illness",
                      [&](const Fact& f) { return startsDuring(ctx.prevalence(f), first, last); }));
  keep(best, findFact(ctx, ResourceType::MedicationRequest, vs::dementiaMedications, medicationActive,
                      "dementia medication", [&](const Fact& f) { return medicationPeriodOverlaps(f, first, last); }));
  return best;
}

// The latest housing status assessment ending on or before the period's end (Last(… sort by
// end of effective.toInterval()), two dateTimes ordered as instants); uncertain when an
// assessment with another answer might be the later one.
Finding lastHousingStatusIsNursingHome(const MeasureContext& ctx) {
  struct Candidate {
    const Fact* fact;
    DayPoint end;
    Truth inTime;
    bool nursingHome;
  };
  std::vector<Candidate> candidates;
  for (const Fact& f : ctx.patient.facts) {
    if (!ctx.reads(f, ResourceType::Observation, assessmentPerformed) || !hasCode(f, codes::housingStatus)) continue;
    const DayInterval i = ctx.interval(f);
    const Truth inTime = endsOnOrBefore(i, ctx.period.lastDay);
    if (inTime != Truth::no)
      candidates.push_back({&f, i.end, inTime, hasCoding(f.valueCodes, codes::livesInNursingHome)});
  }
  const Candidate* chosen = nullptr;
  for (const Candidate& c : candidates) {
    if (c.inTime != Truth::yes || !c.end.isDays()) continue;
    if (!chosen || sortsOnOrAfter(c.end, chosen->end)) chosen = &c;
  }
  const bool answer = chosen && chosen->nursingHome;
  Finding result{truthOf(answer), chosen ? chosen->fact : nullptr, "lives in a nursing home"};
  for (const Candidate& c : candidates) {
    if (&c == chosen || c.nursingHome == answer) continue;
    if (!chosen || !c.end.isDays() || mayBeOnOrAfter(c.end, chosen->end)) {
      result.truth = Truth::uncertain;
      if (c.nursingHome) result.fact = c.fact;
    }
  }
  return result;
}

}  // namespace

Truth age66OrOlderAtPeriodEnd(const MeasureContext& ctx) {
  const record::FhirDate& birth = ctx.patient.birthDate;
  if (!birth.present()) return Truth::uncertain;
  const AgeRange age = ageAt(birth, ctx.period.lastDay, ctx.period.lastDay);
  return ageInRange(age, 66, 1000);
}

Finding age66WithAdvancedIllnessAndFrailty(const MeasureContext& ctx) {
  const Truth old = age66OrOlderAtPeriodEnd(ctx);
  if (old == Truth::no) return {};
  const Finding frailty = hasCriteriaIndicatingFrailty(ctx);
  if (frailty.truth == Truth::no) return {};
  const Finding illness = hasAdvancedIllnessOrDementiaMedication(ctx);
  if (illness.truth == Truth::no) return {};
  return {old && frailty.truth && illness.truth, illness.fact, illness.what, frailty.fact, frailty.what};
}

Finding age66InNursingHome(const MeasureContext& ctx) {
  const Truth old = age66OrOlderAtPeriodEnd(ctx);
  if (old == Truth::no) return {};
  Finding home = lastHousingStatusIsNursingHome(ctx);
  if (home.truth == Truth::no) return {};
  home.truth = home.truth && old;
  return home;
}

}  // namespace tavrin::measures
