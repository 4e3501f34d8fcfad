// AdvancedIllnessandFrailty 1.27.000: "Is Age 66 or Older with Advanced Illness and Frailty" and
// "Is Age 66 or Older Living Long Term in a Nursing Home", with CumulativeMedicationDuration
// 6.0.000's medicationRequestPeriod for dementia medications.
#include <cmath>
#include <optional>
#include <string_view>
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

// CumulativeMedicationDuration 6.0.000 ToDaily(frequency, period): doses a day, or nothing for a
// unit it does not know.
std::optional<double> dosesPerDay(double frequency, double period, std::string_view unit) {
  struct PerDay {
    std::string_view unit;
    double periodsPerDay;  // how many periods of one unit a day holds
  };
  static constexpr PerDay units[] = {
      {"h", 24},
      {"min", 24 * 60},
      {"s", 24 * 60 * 60},
      {"d", 1},
      {"wk", 1.0 / 7},
      {"mo", 1.0 / 30},
      {"a", 1.0 / 365},
      {"hour", 24},
      {"minute", 24 * 60},
      {"second", 24 * 60 * 60},
      {"day", 1},
      {"week", 1.0 / 7},
      {"month", 1.0 / 30},
      {"year", 1.0 / 365},
      {"hours", 24},
      {"minutes", 24 * 60},
      {"seconds", 24 * 60 * 60},
      {"days", 1},
      {"weeks", 1.0 / 7},
      {"months", 1.0 / 30},
      {"years", 1.0 / 365},
  };
  for (const PerDay& u : units)
    if (u.unit == unit) return frequency * u.periodsPerDay / period;
  return std::nullopt;
}

// CumulativeMedicationDuration 6.0.000 medicationRequestPeriod(): from the dosing bounds' start,
// else authoredOn, else the validity period's start (each "date from"), for the days supplied
// (expectedSupplyDuration, else quantity ÷ (dose × doses a day)) times one plus the refills; else
// to the dosing bounds' end; else no period. More than one dosage or dose is no single one.
DayInterval medicationRequestPeriod(const Fact& request) {
  static const record::MedicationSupply none;
  const record::MedicationSupply& s = request.supply ? *request.supply : none;
  if (s.ambiguous) return {};
  const DayPoint start = s.boundsStart.present()        ? dateFrom(s.boundsStart)
                         : request.when.start.present() ? dateFrom(request.when.start)
                                                        : dateFrom(s.validityStart);
  if (!start.isDays()) return {};
  std::optional<double> days = s.daysSupplied;
  if (!days && s.quantity && s.dose) {
    // Count(timeOfDay) is 0, never null, when there is no frequency: no doses a day, no quotient.
    std::optional<double> perDay;
    if (s.frequency && s.period && *s.period != 0) perDay = dosesPerDay(*s.frequency, *s.period, s.periodUnit);
    if (!perDay) perDay = s.timesOfDay;
    if (*s.dose * *perDay != 0) days = *s.quantity / (*s.dose * *perDay);
  }
  if (days) {
    const double total = *days * (1 + s.refills);
    // Date + days: the fraction of a day is dropped; a start less precise than a day has no
    // day to count from.
    if (start.at.precision < 3 || !std::isfinite(total) || total - 1 < 0 || total > 1e6) return {start, {}};
    return {start, DayPoint::of(Moment::startOfDay(start.first + static_cast<std::int32_t>(total - 1)))};
  }
  if (s.boundsEnd.present()) return {start, dateFrom(s.boundsEnd)};
  return {};
}

Finding hasAdvancedIllnessOrDementiaMedication(const MeasureContext& ctx) {
  const std::int32_t first = addYears(ctx.period.firstDay, -1), last = ctx.period.lastDay;
  Finding best;
  keep(best, findFact(ctx, ResourceType::Condition, vs::advancedIllness, verifiedCondition, "advanced illness",
                      [&](const Fact& f) { return startsDuring(ctx.prevalence(f), first, last); }));
  keep(best,
       findFact(ctx, ResourceType::MedicationRequest, vs::dementiaMedications, medicationActive, "dementia medication",
                [&](const Fact& f) { return overlaps(medicationRequestPeriod(f), first, last); }));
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
