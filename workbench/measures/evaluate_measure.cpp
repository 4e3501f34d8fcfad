/*
 * Gives a patient's result for a measure by picking the evaluator for its id. Three measures share
 * evaluateScreening and differ only in the spec passed to it; lung is judged here from a risk
 * assessment and the date of the last scan. The day limit on facts travels with the call, and the
 * overload without one passes the largest day number, so that it cuts nothing off.
 */
#include "tavrin/measures/evaluate_measure.h"

#include <algorithm>
#include <limits>

#include "calendar.h"
#include "lung_screening.h"
#include "screening_measure.h"
#include "value_set_urls.h"

namespace tavrin::measures {
namespace {

MeasureResult evaluateLung(const record::PatientRecord& patient, MeasurePeriod period, std::int32_t factsUpTo) {
  // The earlier of the two days wins, so facts after the period stay out even when no limit was
  // given.
  const LungAssessment a = assessLung(patient, std::min(period.lastDay, factsUpTo));
  MeasureResult r;
  r.reason = a.reason;
  // Only a definite yes goes on to the populations. An uncertain answer stops here too, but
  // carries what is missing so the caller can tell it from a plain no.
  if (a.eligible != Truth::yes) {
    if (a.eligible == Truth::uncertain) r.unknownBecause = a.missing;
    return r;
  }
  r.initialPopulation = r.denominator = true;
  // The day after the same date a year earlier opens the window: a period ending 2024-06-30 gives
  // 2023-07-01 to 2024-06-30. A scan dated only "2024" has days on both sides of that end, so it
  // comes out uncertain and is not counted in the numerator.
  const Truth recent = everyDayWithin(a.ldctDate, addYears(period.lastDay, -1) + 1, period.lastDay);
  if (a.lastLdct && recent == Truth::yes) {
    r.numerator = true;
    r.evidence = a.lastLdct;
    r.reason = "low-dose CT " + pointText(a.ldctDate);
  } else if (a.lastLdct && recent == Truth::uncertain) {
    r.reason = "low-dose CT " + pointText(a.ldctDate) + " too imprecise to place in the year";
    r.unknownBecause = "precise date of the low-dose CT";
  } else {
    r.reason = "no low-dose CT in the year; " + a.reason;
  }
  return r;
}

}  // namespace

MeasureResult evaluateMeasure(MeasureId id, const record::PatientRecord& patient, const ValueSetIndex& valueSets,
                              MeasurePeriod period) {
  return evaluateMeasure(id, patient, valueSets, period, std::numeric_limits<std::int32_t>::max());
}

MeasureResult evaluateMeasure(MeasureId id, const record::PatientRecord& patient, const ValueSetIndex& valueSets,
                              MeasurePeriod period, std::int32_t factsUpToDay) {
  const MeasureContext ctx{patient, valueSets, period, factsUpToDay};
  switch (id) {
    case MeasureId::breast: return evaluateScreening(breastSpec(), ctx).result;
    case MeasureId::colorectal: return evaluateScreening(colorectalSpec(), ctx).result;
    case MeasureId::cervical: return evaluateScreening(cervicalSpec(), ctx).result;
    case MeasureId::lung: return evaluateLung(patient, period, factsUpToDay);
  }
  return {};
}

std::vector<std::string_view> missingValueSets(const ValueSetIndex& valueSets) {
  std::vector<std::string_view> missing;
  // The views returned come from the constant URL list, not from the index, so they remain usable
  // after the index is gone.
  for (std::string_view url : vs::allMeasureValueSets)
    if (!valueSets.has(url)) missing.push_back(url);
  return missing;
}

}  // namespace tavrin::measures
