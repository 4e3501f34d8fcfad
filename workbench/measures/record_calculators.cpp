/*
 * Runs the risk calculators on one patient's record as of a given day and reports, for each, a
 * result or what is missing. FIB-4 takes the exact age and the latest usable lab values, converted
 * to the calculator's units, while lung eligibility comes from assessLung. The other calculators
 * are listed without being run. The table of labs drives both the FIB-4 reading and the code list
 * that ReadCodings uses, so a code added there reaches both.
 */
#include "tavrin/measures/record_calculators.h"

#include "record_calculator_codes.h"

#include <span>

#include "day_logic.h"
#include "fact_filters.h"
#include "lung_screening.h"
#include "tavrin/risk/calculator.h"
#include "tavrin/risk/number_text.h"

namespace tavrin::measures {
namespace {

using record::Fact;

// A laboratory value FIB-4 reads: its LOINC codes and the units it is read in, each with the
// factor that brings it to the calculator's unit.
struct UnitFactor {
  std::string_view unit;
  double factor;
};
struct LabInput {
  std::string_view key;    // the calculator's input
  std::string_view label;  // as the texts name it
  std::span<const Code> codes;
  std::span<const UnitFactor> units;
};

constexpr Code astCodes[] = {{systems::loinc, "1920-8", "AST [Enzymatic activity/volume] in Serum or Plasma"}};
constexpr Code altCodes[] = {{systems::loinc, "1742-6", "ALT [Enzymatic activity/volume] in Serum or Plasma"}};
constexpr Code plateletCodes[] = {
    {systems::loinc, "777-3", "Platelets [#/volume] in Blood by Automated count"},
    {systems::loinc, "26515-7", "Platelets [#/volume] in Blood"},
};
constexpr UnitFactor enzymeUnits[] = {{"U/L", 1}, {"IU/L", 1}, {"[IU]/L", 1}};
// Counts per microlitre or cubic millimetre are scaled by 0.001, so 250000 /uL becomes 250, the
// same number as 250 10*3/uL. A spelling that is not in this list makes the value unusable rather
// than being read unscaled.
constexpr UnitFactor plateletUnits[] = {{"10*3/uL", 1}, {"10*9/L", 1},  {"10^3/uL", 1}, {"10^9/L", 1},
                                        {"K/uL", 1},    {"/uL", 0.001}, {"/mm3", 0.001}};
constexpr LabInput fib4Labs[] = {
    {"ast", "AST", astCodes, enzymeUnits},
    {"alt", "ALT", altCodes, enzymeUnits},
    {"platelets", "platelet count", plateletCodes, plateletUnits},
};

}  // namespace

// Defined between the two unnamed namespaces because it needs external linkage for ReadCodings to
// call it, yet has to come after the table it reads.
std::vector<Code> recordCalculatorCodes() {
  std::vector<Code> out;
  for (const LabInput& lab : fib4Labs) out.insert(out.end(), lab.codes.begin(), lab.codes.end());
  return out;
}

namespace {

// Accepts a match on either the coded unit or the displayed one, exactly as spelled. Null means
// the unit is unknown, and the caller must then not use the value.
const UnitFactor* unitOf(const record::Quantity& q, std::span<const UnitFactor> units) {
  for (const UnitFactor& u : units)
    if (q.code == u.unit || q.unit == u.unit) return &u;
  return nullptr;
}

// The latest resulted value of the lab on or before the as-of day.
const Fact* latestLab(const record::PatientRecord& p, const LabInput& lab, std::int32_t asOf) {
  const Fact* best = nullptr;
  std::int32_t bestDay = 0;
  for (const Fact& f : p.facts) {
    if (f.type != record::ResourceType::Observation || !laboratoryTestPerformed(f) || !f.valueQuantity) continue;
    bool coded = false;
    for (const Code& c : lab.codes) coded = coded || hasCode(f, c);
    const DayPoint d = latest(f.when, p.birthDate);
    // The last day the date could mean must not pass the as-of day, so a value that might be later
    // is left out even if its first possible day is earlier.
    if (!coded || !d.isDays() || d.last > asOf) continue;
    // With >=, of two values on the same day the one later in the record wins.
    if (!best || d.last >= bestDay) {
      best = &f;
      bestDay = d.last;
    }
  }
  return best;
}

RecordCalculation fib4OnRecord(const record::PatientRecord& p, std::int32_t asOf) {
  RecordCalculation calc{std::string(fib4.label), {}, {}, {}, true};
  CalculatorInputs inputs;
  if (p.birthDate.present()) {
    const AgeRange age = ageAt(p.birthDate, asOf, asOf);
    // An age that could be either of two years is not guessed: the input stays unset and the
    // missing entry stops the evaluation below.
    if (age.exact()) {
      inputs.set("age", InputValue::of(age.least));
      calc.inputs.push_back("age " + std::to_string(age.least));
    } else {
      calc.missing.push_back("precise birth date");
    }
  } else {
    calc.missing.push_back("birth date");
  }
  for (const LabInput& lab : fib4Labs) {
    const Fact* f = latestLab(p, lab, asOf);
    // Units are checked only on the latest value. If that one has an unknown unit, an older value
    // in a known unit is not used instead; the lab is reported as missing with the unit found.
    const UnitFactor* unit = f ? unitOf(*f->valueQuantity, lab.units) : nullptr;
    if (!f) {
      calc.missing.push_back(std::string(lab.label));
    } else if (!unit) {
      calc.missing.push_back(std::string(lab.label) + " in a known unit (recorded in " + f->valueQuantity->unit + ")");
    } else {
      const double value = f->valueQuantity->value * unit->factor;
      inputs.set(lab.key, InputValue::of(value));
      // The text shows the value and unit as recorded, while the calculator gets the converted
      // number.
      calc.inputs.push_back(std::string(lab.label) + " " + formatNumber(f->valueQuantity->value) + " " +
                            f->valueQuantity->unit + " (" + pointText(latest(f->when, p.birthDate)) + ")");
    }
  }
  // Evaluated only when nothing is missing, so the calculator never runs here on partial inputs.
  // Otherwise the result stays empty and the missing list explains why.
  if (calc.missing.empty()) calc.result = fib4.evaluate(inputs).display;
  return calc;
}

RecordCalculation lungOnRecord(const record::PatientRecord& p, std::int32_t asOf) {
  const LungAssessment a = assessLung(p, asOf);
  RecordCalculation calc{std::string(uspstfLdctEligibility.label), {}, {}, {}, true};
  // An uncertain assessment gives no result text: what is lacking goes to missing, and the reason
  // is kept among the inputs so the reader still sees what was found.
  if (a.eligible == Truth::uncertain) {
    calc.missing.push_back(a.missing);
    calc.inputs.push_back(a.reason);
    return calc;
  }
  calc.result = (a.eligible == Truth::yes ? "Eligible for annual low-dose CT: " : "Not eligible: ") + a.reason;
  calc.inputs.push_back(a.reason);
  return calc;
}

// A calculator whose inputs the record does not carry as coded facts (family
// history, education, reproductive history…): not run, with what it needs.
RecordCalculation notRunOnRecord(const Calculator& calculator) {
  RecordCalculation calc{std::string(calculator.label), {}, {}, {}, false};
  // An unset required flag counts as not required. If that leaves the list empty, every field is
  // named instead, so a calculator with input fields never appears to need nothing.
  for (const InputField& field : calculator.inputsSchema.fields)
    if (field.required.value_or(false)) calc.missing.push_back(std::string(field.label));
  if (calc.missing.empty())
    for (const InputField& field : calculator.inputsSchema.fields) calc.missing.push_back(std::string(field.label));
  return calc;
}

}  // namespace

std::vector<RecordCalculation> recordCalculations(const record::PatientRecord& patient, std::int32_t asOfDay) {
  return {fib4OnRecord(patient, asOfDay), lungOnRecord(patient, asOfDay),  notRunOnRecord(plcom2012),
          notRunOnRecord(nciBcrat),       notRunOnRecord(tyrerCuzickIbis), notRunOnRecord(premm5)};
}

}  // namespace tavrin::measures
