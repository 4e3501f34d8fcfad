#pragma once
// What a measure reads for one patient and one period, and how a criterion's outcome is kept:
// the fact that meets it, or the fact that might (an imprecise or missing date).
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "day_logic.h"
#include "fact_filters.h"
#include "tavrin/measures/measure_result.h"
#include "tavrin/measures/value_sets.h"

namespace tavrin::measures {

struct MeasureContext {
  const record::PatientRecord& patient;
  const ValueSetIndex& valueSets;
  MeasurePeriod period;
  // Facts that begin after this day are left out (the worklist's as-of date).
  std::int32_t factsUpTo = std::numeric_limits<std::int32_t>::max();
  // The worklist reads sex as the extension's code else gender (PatientRecord::sex); the
  // measures read only the extension's valueCode.
  bool recordedSex = false;

  // True for a fact of that type, dated no later than factsUpTo (or undated), passing `filter`.
  bool reads(const Fact& f, record::ResourceType type, bool (*filter)(const Fact&)) const {
    if (f.type != type || (filter && !filter(f))) return false;
    std::int32_t day = 0;
    return !earliestDay(f, day) || day <= factsUpTo;
  }
  bool inSet(const Fact& f, std::string_view valueSet) const { return valueSets.containsAny(valueSet, f.code); }
  // toInterval() of a fact's timing and a condition's prevalenceInterval(), ages read from the
  // patient's birth date.
  DayInterval interval(const Fact& f) const { return toInterval(f.when, patient.birthDate); }
  DayInterval prevalence(const Fact& f) const { return prevalenceInterval(f, patient.birthDate); }
};

// The outcome of one criterion: yes with the fact that meets it, uncertain with a fact that might.
struct Finding {
  Truth truth = Truth::no;
  const Fact* fact = nullptr;
  std::string_view what;       // e.g. "hospice encounter"
  const Fact* also = nullptr;  // a second fact the criterion needed, e.g. the frailty beside an illness
  std::string_view alsoWhat;
};

// Keeps the stronger of two findings: yes over uncertain over no; the earlier of equals.
inline void keep(Finding& best, const Finding& candidate) {
  if (candidate.truth > best.truth) best = candidate;
}

// The first fact of `type` in `valueSet` passing `filter` whose timing `when` holds (or might).
template <class When>
Finding findFact(const MeasureContext& ctx, record::ResourceType type, std::string_view valueSet,
                 bool (*filter)(const Fact&), std::string_view what, When&& when) {
  Finding best;
  for (const Fact& f : ctx.patient.facts) {
    if (!ctx.reads(f, type, filter) || !ctx.inSet(f, valueSet)) continue;
    keep(best, {when(f), &f, what});
    if (best.truth == Truth::yes) break;
  }
  return best;
}

// The same for facts coded with one direct code.
template <class When>
Finding findCoded(const MeasureContext& ctx, record::ResourceType type, const Code& code, bool (*filter)(const Fact&),
                  std::string_view what, When&& when) {
  Finding best;
  for (const Fact& f : ctx.patient.facts) {
    if (!ctx.reads(f, type, filter) || !hasCode(f, code)) continue;
    keep(best, {when(f), &f, what});
    if (best.truth == Truth::yes) break;
  }
  return best;
}

// The libraries the measures include; each gives its definition's outcome.
// AdultOutpatientEncounters 4.19.000 "Qualifying Encounters".
Finding qualifyingEncounters(const MeasureContext& ctx);
// CMS124FHIRCervicalCancerScreening 0.4.000's own "Qualifying Encounters" (no annual wellness visit).
Finding cervicalQualifyingEncounters(const MeasureContext& ctx);
// Hospice 6.18.000 "Has Hospice Services".
Finding hasHospiceServices(const MeasureContext& ctx);
// PalliativeCare 1.18.000 "Has Palliative Care in the Measurement Period".
Finding hasPalliativeCare(const MeasureContext& ctx);
// AdvancedIllnessandFrailty 1.27.000 "Is Age 66 or Older with Advanced Illness and Frailty".
Finding age66WithAdvancedIllnessAndFrailty(const MeasureContext& ctx);
// AdvancedIllnessandFrailty 1.27.000 "Is Age 66 or Older Living Long Term in a Nursing Home".
Finding age66InNursingHome(const MeasureContext& ctx);

// AgeInYearsAt(date from end of "Measurement Period") >= 66, or uncertain without a precise birth date.
Truth age66OrOlderAtPeriodEnd(const MeasureContext& ctx);

}  // namespace tavrin::measures
