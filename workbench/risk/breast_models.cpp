#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

// Baseline 5-year risk by age bucket 35, 40, …, 75.
constexpr std::array<double, 9> gailBaselineByBucket{0.00088, 0.00145, 0.00233, 0.00368, 0.00566,
                                                     0.0083,  0.0117,  0.0159,  0.0208};

double menarcheFactor(double ageMenarche) {
  if (ageMenarche < 12) return 1.21;
  if (ageMenarche >= 14) return 0.93;
  return 1;
}

// A missing ageFirstBirth (absent or null) counts like having no children.
double firstBirthFactor(bool hasChildren, const InputValue& ageFirstBirth) {
  if (!hasChildren || ageFirstBirth.isMissing()) return 1.1;
  const double age = toNumber(ageFirstBirth);
  if (age >= 30) return 1.31;
  if (age < 20) return 0.89;
  return 1;
}

double relativesFactor(double firstDegreeRelatives) {
  if (firstDegreeRelatives <= 0) return 1;
  if (firstDegreeRelatives == 1) return 1.8;
  return 2.5;
}

double biopsiesFactor(double biopsies, bool atypicalHyperplasia) {
  if (atypicalHyperplasia) return 4.2;
  if (biopsies >= 2) return 1.7;
  if (biopsies == 1) return 1.69;
  return 1;
}

CalculatorResult evaluateNciBcrat(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  CalculatorResult result;
  if (age < 35 || age > 90) {
    result.raw.push_back(RawValue::ofNull("age"));
    result.display = "BCRAT validated for ages ~35\u201390";
    result.tier = RiskTier::indeterminate;
    result.warnings.push_back("Age outside typical BCRAT range.");
    return result;
  }
  const double risk = gailRisk(inputs);
  result.raw.push_back(RawValue::ofNumber("risk5y", risk));
  result.raw.push_back(RawValue::ofNumber("age", age));
  result.display =
      "5-year breast cancer risk " + formatPercent(risk) + " (Gail-based, white female reference cohort)";
  result.tier = risk >= 0.03 ? RiskTier::high : (risk >= 0.015 ? RiskTier::moderate : RiskTier::low);
  result.warnings.push_back("Simplified BCRAT implementation; validate against NCI tool for production.");
  result.primaryValue = roundHalfUp(risk * 1000) / 10;
  return result;
}

constexpr std::array<InputField, 4> nciBcratFields{{
    {"age", "Age", "number", true, {}},
    {"ageMenarche", "Age at menarche", "number", std::nullopt, {}},
    {"firstDegreeRelatives", "First-degree relatives with breast CA", "number", std::nullopt, {}},
    {"biopsies", "Prior breast biopsies", "number", std::nullopt, {}},
}};

CalculatorResult evaluateTyrerCuzick(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  const double bmi = toNumber(inputs.get("bmi"), 25);
  const double familyBreastCount = toNumber(inputs.get("familyBreastCount"));
  const double ageTerm = age * 0.25;
  const double familyTerm = familyBreastCount * 4;
  const double bmiTerm = bmi > 30 ? 3 : 0;
  const double sum = 12 + ageTerm + familyTerm + bmiTerm;
  const double v = std::isnan(sum) || sum < 45 ? sum : 45;
  CalculatorResult result;
  result.raw.push_back(RawValue::ofNumber("lifetimeRiskPct", v));
  result.raw.push_back(RawValue::ofBool("licensed", false));
  result.display =
      "Illustrative lifetime risk ~" + formatFixed(v, 1) + "% (stub \u2014 license required for IBIS)";
  result.tier = v >= 20 ? RiskTier::high : RiskTier::moderate;
  result.warnings.push_back("License required for production Tyrer\u2013Cuzick / IBIS integration.");
  result.warnings.push_back("Values are deterministic stubs for demo navigation only.");
  result.primaryValue = roundHalfUp(v * 10) / 10;
  return result;
}

constexpr std::array<InputField, 3> tyrerCuzickFields{{
    {"age", "Age", "number", true, {}},
    {"bmi", "BMI", "number", std::nullopt, {}},
    {"familyBreastCount", "FH breast/ovarian", "number", std::nullopt, {}},
}};

}  // namespace

double gailBaseline(double age) {
  const double bucket = roundHalfUp(age / 5) * 5;
  if (std::isnan(bucket)) return bucket;
  const double clamped = bucket < 35 ? 35 : (bucket > 75 ? 75 : bucket);
  return gailBaselineByBucket[static_cast<std::size_t>((clamped - 35) / 5)];
}

double gailRisk(const CalculatorInputs& inputs) {
  const double menarche = menarcheFactor(toNumber(inputs.get("ageMenarche"), 12));
  const double birth = firstBirthFactor(toFlag(inputs.get("hasChildren")), inputs.get("ageFirstBirth"));
  const double relatives = relativesFactor(toNumber(inputs.get("firstDegreeRelatives")));
  const double biopsies =
      biopsiesFactor(toNumber(inputs.get("biopsies")), toFlag(inputs.get("atypicalHyperplasia")));
  const double factors = menarche * birth * relatives * biopsies;  // left to right
  return gailBaseline(toNumber(inputs.get("age"))) * factors;
}

constinit const Calculator nciBcrat{
    .id = "nci_bcrat",
    .version = "Gail-2-simplified",
    .lastValidated = "2026-05-01",
    .label = "NCI BCRAT (Gail) 5-year risk",
    .organization = "National Cancer Institute",
    .licenseRequired = std::nullopt,
    .inputsSchema = {nciBcratFields},
    .evaluate = evaluateNciBcrat,
};

constinit const Calculator tyrerCuzickIbis{
    .id = "tyrer_cuzick_ibis",
    .version = "stub-8",
    .lastValidated = "2026-05-01",
    .label = "Tyrer\u2013Cuzick v8 (IBIS)",
    .organization = "Queen Mary University of London / IBIS",
    .licenseRequired = true,
    .inputsSchema = {tyrerCuzickFields},
    .evaluate = evaluateTyrerCuzick,
};

}  // namespace tavrin
