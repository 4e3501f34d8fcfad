/*
 * Evaluates one screening measure for one patient, using three-valued truths so that imprecise
 * dates stay distinct from failed criteria. evaluateScreening first gathers the population
 * criteria and dates every candidate test, then decides in a fixed order: age, sex, exclusions,
 * visit, numerator. The first criterion not met ends the evaluation with a reason, but the tests
 * gathered by then stay in the result for the worklist. The result points into the patient's facts
 * and the spec's test kinds, so both must outlive it.
 */
#include "screening_measure.h"

#include "calendar.h"
#include "tavrin/measures/fact_text.h"

namespace tavrin::measures {
namespace {

std::string ageText(const AgeRange& age) {
  return age.exact() ? std::to_string(age.least) : std::to_string(age.least) + " or " + std::to_string(age.most);
}

std::string rangeText(int low, int high) { return std::to_string(low) + "\u2013" + std::to_string(high); }

std::string findingText(const Finding& f) {
  std::string text(f.what);
  if (f.fact) text.append(" ").append(whenText(f.fact->when));
  if (f.also) text.append(" with ").append(f.alsoWhat).append(" ").append(whenText(f.also->when));
  return text;
}

DayPoint testDate(const TestKind& kind, const Fact& f, const MeasureContext& ctx) {
  return kind.date == TestDate::latest ? latest(f.when, ctx.patient.birthDate) : ctx.interval(f).end;
}

}  // namespace

Truth measureSexIsFemale(const record::PatientRecord& p) {
  if (p.sexExtension.empty()) return Truth::uncertain;
  return truthOf(p.sexExtension == "248152002");
}

// For a period starting 2026-01-01 and yearsBack 2, month 0 gives 2024-01-01, while month 10 and
// day 1 give 2024-10-01.
std::int32_t windowStart(const TestKind& kind, const MeasurePeriod& period) {
  if (kind.month == 0) return addYears(period.firstDay, -kind.yearsBack);
  return record::dayNumber(yearOf(period.firstDay) - kind.yearsBack, kind.month, kind.day);
}

MeasureEvaluation evaluateScreening(const MeasureSpec& spec, const MeasureContext& ctx) {
  MeasureEvaluation e;
  MeasureResult& r = e.result;
  const record::PatientRecord& p = ctx.patient;

  // Initial population: age at the end of the period, sex, a qualifying encounter.
  e.birthDateKnown = p.birthDate.present();
  if (e.birthDateKnown) {
    e.age = ageAt(p.birthDate, ctx.period.lastDay, ctx.period.lastDay);
    e.ageInRange = ageInRange(e.age, spec.ageLow, spec.ageHigh);
  } else {
    e.ageInRange = Truth::uncertain;
  }
  if (spec.femaleOnly) {
    // The context chooses which sex is read: the record's own sex letter, where anything but F or
    // M is uncertain, or the extension code alone.
    if (ctx.recordedSex) e.sexInRange = p.sex == 'F' ? Truth::yes : p.sex == 'M' ? Truth::no : Truth::uncertain;
    else e.sexInRange = measureSexIsFemale(p);
  }
  e.encounter = spec.encounters(ctx);

  // The tests, whatever the period: the worklist also needs those that no longer count.
  for (const TestKind& kind : spec.tests) {
    for (const Fact& f : p.facts) {
      if (!ctx.reads(f, kind.type, kind.filter) || !ctx.inSet(f, kind.valueSet)) continue;
      if (kind.needsValue && !f.hasValue) continue;
      TestHit hit{&f, &kind, testDate(kind, f, ctx)};
      const Truth beforeCutoff = everyDayOnOrBefore(hit.date, ctx.factsUpTo);
      // Only a test certainly after the cut-off is dropped. One that may fall on either side is
      // kept, and its doubt carries into inPeriod below.
      if (beforeCutoff == Truth::no) continue;
      if (kind.minAgeAtTest > 0) {
        // Age is taken over the whole span the test date may cover, and 1000 serves as an open
        // upper limit. A birth date of just 1995 makes a patient 29 or 30 on 2025-06-01, so a
        // minimum of 30 is uncertain and the hit is kept.
        hit.oldEnough = !p.birthDate.present() || !hit.date.isDays()
                            ? Truth::uncertain
                            : ageInRange(ageAt(p.birthDate, hit.date.first, hit.date.last), kind.minAgeAtTest, 1000);
        if (hit.oldEnough == Truth::no) continue;
      }
      hit.inPeriod =
          within(hit.date, windowStart(kind, ctx.period), ctx.period.lastDay) && beforeCutoff && hit.oldEnough;
      e.tests.push_back(hit);
    }
  }

  const std::string ageRange = rangeText(spec.ageLow, spec.ageHigh);
  if (e.ageInRange != Truth::yes) {
    r.reason = !e.birthDateKnown ? "birth date missing"
                                 : "age " + ageText(e.age) + " at the end of the period (" + ageRange + ")";
    // unknownBecause is filled only when a missing or imprecise fact blocks the decision. A
    // patient clearly outside the range gets a reason alone.
    if (e.ageInRange == Truth::uncertain) r.unknownBecause = e.birthDateKnown ? "precise birth date" : "birth date";
    return e;
  }
  if (e.sexInRange != Truth::yes) {
    if (ctx.recordedSex) {
      r.reason = e.sexInRange == Truth::no ? "not female" : "sex not recorded";
      if (e.sexInRange == Truth::uncertain) r.unknownBecause = "sex";
    } else if (e.sexInRange == Truth::uncertain) {
      r.reason = "no US Core sex extension (the measure reads no other sex)";
      r.unknownBecause = "US Core sex extension";
    } else {
      r.reason = "sex extension " + p.sexExtension + ", not female (SNOMED CT 248152002)";
    }
    return e;
  }
  // Exclusions are read whether or not the patient had a visit yet: the worklist needs them.
  e.exclusion = spec.exclusions(ctx);
  // An uncertain visit is treated like none: the patient stays out of the population, and only the
  // reason tells the two apart.
  if (e.encounter.truth != Truth::yes) {
    r.reason = e.encounter.truth == Truth::uncertain ? "qualifying visit " + findingText(e.encounter) + " too imprecise"
                                                     : "no qualifying visit in the period";
    return e;
  }
  r.initialPopulation = r.denominator = true;
  if (e.exclusion.truth == Truth::yes) {
    r.denominatorExclusion = true;
    r.exclusion = e.exclusion.fact;
    r.reason = "excluded: " + findingText(e.exclusion);
    return e;
  }

  const TestHit* met = nullptr;
  const TestHit* maybe = nullptr;
  for (const TestHit& hit : e.tests) {
    // The hit with the latest last day becomes the evidence, and on a tie the strict comparison
    // keeps the one earlier in the record. Uncertain hits matter only if no hit counts, and then
    // the first one is named.
    if (hit.inPeriod == Truth::yes && (!met || hit.date.last > met->date.last)) met = &hit;
    if (hit.inPeriod == Truth::uncertain && !maybe) maybe = &hit;
  }
  if (met) {
    r.numerator = true;
    r.evidence = met->fact;
    r.reason = std::string(met->kind->noun) + " " + pointText(met->date);
  } else if (maybe) {
    r.reason = std::string(maybe->kind->noun) + " " + pointText(maybe->date) + " too imprecise to place in its window";
    r.unknownBecause = maybe->oldEnough == Truth::uncertain ? "precise birth date"
                                                            : "precise date of the " + std::string(maybe->kind->noun);
  } else {
    r.reason = "no " + std::string(spec.testNoun) + " in its window";
  }
  // A doubtful exclusion does not change the outcome, even when the numerator is met. It is only
  // added to the reason, so that someone can settle it.
  if (e.exclusion.truth == Truth::uncertain) r.reason += "; possible exclusion: " + findingText(e.exclusion);
  return e;
}

}  // namespace tavrin::measures
