/*
 * Decides lung screening eligibility for one patient as of a day and finds the latest low-dose CT.
 * The scan search runs first, so its result stands whatever the verdict. The checks then go
 * through birth date, age, smoking status, pack-years and, for a former smoker, quit date, and
 * stop at the first that settles the answer or is lacking. What remains goes to the risk
 * calculator once per reading of the imprecise dates, and a verdict is given only when the
 * readings agree.
 */
#include "lung_screening.h"

#include <algorithm>
#include <optional>
#include <span>

#include "calendar.h"
#include "fact_filters.h"
#include "lung_codes.h"
#include "tavrin/risk/calculator.h"
#include "tavrin/risk/number_text.h"

namespace tavrin::measures {
namespace {

using record::Fact;
using record::ResourceType;

bool anyCode(const Fact& f, std::span<const Code> codes) {
  return std::any_of(codes.begin(), codes.end(), [&](const Code& c) { return hasCode(f, c); });
}

// The latest final observation with one of the codes dated on or before the as-of day, by its
// latest() date; `usable` picks the ones that carry what is read.
template <class Usable>
const Fact* latestObservation(const record::PatientRecord& p, std::span<const Code> codes, std::int32_t asOf,
                              Usable&& usable) {
  // Dates compare by their last possible day, and on a tie the later fact in the record wins. A
  // date counts once its first possible day has come, even if its last lies after the as-of day.
  const Fact* best = nullptr;
  std::int32_t bestDay = 0;
  for (const Fact& f : p.facts) {
    if (f.type != ResourceType::Observation || !smokingStatusRecorded(f) || !anyCode(f, codes) || !usable(f)) continue;
    const DayPoint d = latest(f.when, p.birthDate);
    if (!d.isDays() || d.first > asOf) continue;
    if (!best || d.last >= bestDay) {
      best = &f;
      bestDay = d.last;
    }
  }
  return best;
}

bool isLdct(const Fact& f) {
  switch (f.type) {
    case ResourceType::Procedure: return procedurePerformed(f) && anyCode(f, lung::lowDoseCt);
    case ResourceType::Observation:
    case ResourceType::DiagnosticReport: return laboratoryTestPerformed(f) && anyCode(f, lung::lowDoseCt);
    default: return false;
  }
}

const lung::SmokingAnswer* smokingAnswer(const Fact& f) {
  // Table order, not the order of the fact's codings, decides when several match. The pointer is
  // into a constant table, so it stays valid after the call.
  for (const lung::SmokingAnswer& a : lung::smokingAnswers)
    if (hasCoding(f.valueCodes, a.code)) return &a;
  return nullptr;
}

// The calculator's verdict for one reading of the inputs.
bool eligibleBy(double age, double packYears, std::string_view status, double yearsSinceQuit) {
  CalculatorInputs in;
  in.set("age", InputValue::of(age));
  in.set("packYears", InputValue::of(packYears));
  in.set("smokingStatus", InputValue::of(status));
  // The quit interval is passed only for "former", so the spelling must match what assessLung
  // passes. Any tier other than eligible reads as not eligible.
  if (status == "former") in.set("yearsSinceQuit", InputValue::of(yearsSinceQuit));
  return uspstfLdctEligibility.evaluate(in).tier == RiskTier::eligible;
}

}  // namespace

LungAssessment assessLung(const record::PatientRecord& p, std::int32_t asOf) {
  LungAssessment a;
  for (const Fact& f : p.facts) {
    if (!isLdct(f)) continue;
    const DayPoint d = latest(f.when, p.birthDate);
    if (!d.isDays() || d.first > asOf) continue;
    // Unlike latestObservation, a tie keeps the earlier fact in the record.
    if (!a.lastLdct || d.last > a.ldctDate.last) {
      a.lastLdct = &f;
      a.ldctDate = d;
    }
  }

  a.birthDateKnown = p.birthDate.present();
  if (!a.birthDateKnown) {
    a.missing = "birth date";
    a.reason = "birth date missing";
    return a;
  }
  a.age = ageAt(p.birthDate, asOf, asOf);
  const Truth ageOk = ageInRange(a.age, lung::ageLow, lung::ageHigh);
  const std::string ageText =
      "age " +
      (a.age.exact() ? std::to_string(a.age.least) : std::to_string(a.age.least) + " or " + std::to_string(a.age.most));
  // Only a certain no ends here. An uncertain age goes on, since a never smoker is ineligible at
  // either age.
  if (ageOk == Truth::no) {
    a.eligible = Truth::no;
    a.reason = ageText + " (50\u201380)";
    return a;
  }

  // Observations without a coded value are skipped, so they cannot hide an older coded one. A
  // newer code outside the table is still chosen and leaves the status missing.
  a.smoking = latestObservation(p, std::span<const Code>(&lung::smokingStatus, 1), asOf,
                                [](const Fact& f) { return !f.valueCodes.empty(); });
  const lung::SmokingAnswer* answer = a.smoking ? smokingAnswer(*a.smoking) : nullptr;
  if (!answer) {
    a.missing = "smoking status";
    a.reason = a.smoking ? "smoking status not one the record's codes tell" : "no smoking status on record";
    return a;
  }
  if (answer->meaning == lung::Smoking::never) {
    a.eligible = Truth::no;
    a.reason = "never smoker";
    return a;
  }
  if (answer->meaning == lung::Smoking::unknown) {
    a.missing = "current or former smoking";
    a.reason = "smoking status \u201c" + std::string(answer->code.display) + "\u201d";
    return a;
  }
  const bool former = answer->meaning == lung::Smoking::former;
  const std::string_view status = former ? "former" : "current";

  // The filter admits only facts with a quantity, which the dereference below relies on.
  a.packYears = latestObservation(p, lung::packYears, asOf, [](const Fact& f) { return f.valueQuantity.has_value(); });
  if (!a.packYears) {
    a.missing = "pack-years";
    a.reason = std::string(status) + " smoker, pack-years missing";
    return a;
  }
  const double packYears = a.packYears->valueQuantity->value;
  std::string facts = std::string(status) + " smoker, " + formatNumber(packYears) + " pack-years";

  std::optional<record::FhirDate> quitDay;
  if (former) {
    // The newest observation wins by its own date, not by the quit date it states; one whose text
    // does not parse is passed over.
    a.quit = latestObservation(p, lung::quitDate, asOf,
                               [](const Fact& f) { return record::parseFhirDate(f.valueText).has_value(); });
    if (a.quit) quitDay = record::parseFhirDate(a.quit->valueText);
    if (!quitDay) {
      a.missing = "quit date";
      a.reason = facts + ", quit date missing";
      return a;
    }
    facts += ", quit " + quitDay->text.substr(0, 10);
  }

  // Every reading the imprecise dates allow: the verdict stands when they agree.
  bool anyEligible = false, anyNot = false;
  // With ages 49 or 50 and a current smoker of 30 pack-years, 49 fails and 50 passes, so the
  // result stays uncertain. For a current smoker both quit values are the as-of day and are not
  // passed on.
  for (int age : {a.age.least, a.age.most}) {
    for (std::int32_t quit : {quitDay ? quitDay->firstDay : asOf, quitDay ? quitDay->lastDay : asOf}) {
      const bool ok = eligibleBy(age, packYears, status, yearsBetween(quit, asOf));
      (ok ? anyEligible : anyNot) = true;
    }
  }
  if (anyEligible && anyNot) {
    a.missing = !a.age.exact() ? "precise birth date" : "precise quit date";
    a.reason = facts + ", " + ageText + ": the " + a.missing + " decides eligibility";
    return a;
  }
  a.eligible = truthOf(anyEligible);
  if (anyEligible) {
    a.reason = facts + ", " + ageText;
  } else if (packYears < 20) {
    a.reason = facts + " (below 20)";
  } else if (former) {
    a.reason = facts + " (more than 15 years ago)";
  } else {
    a.reason = facts + ", " + ageText + " (50\u201380)";
  }
  return a;
}

}  // namespace tavrin::measures
