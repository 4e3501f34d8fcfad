/*
 * Computes two scores from named inputs: a probability of a mismatch repair gene mutation and the
 * FIB-4 liver fibrosis index. Each Calculator record at the end points to an evaluate function,
 * which gets its number from premmProbability or fib4Index and then derives the tier, display
 * text, warnings and a rounded primary value. Those two functions sit outside the unnamed
 * namespace, so the bare number can be had without a result around it. Nothing here keeps state
 * between calls, so the calculators can run in any order.
 */
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The smaller / larger of the two, NaN when either is NaN.
double minOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? notANumber : (b < a ? b : a); }
// Comparisons with NaN are false, so without the isnan checks a NaN in b would be dropped and a
// returned.
double maxOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? notANumber : (b > a ? b : a); }

CalculatorResult evaluatePremm5(const CalculatorInputs& inputs) {
  const double p = premmProbability(inputs);
  CalculatorResult result;
  result.raw.push_back(RawValue::ofNumber("mutationProbability", p));
  result.raw.push_back(RawValue::ofNumber("age", toNumber(inputs.get("age"))));
  result.display = "Combined MMR gene mutation probability " + formatPercent(p) + " (PREMM5-aligned simplified model)";
  // Tiers use the unrounded probability with inclusive limits. The 0.025 limit is repeated in the
  // warning check below, and the two must change together.
  result.tier = p >= 0.025 ? RiskTier::high : (p >= 0.01 ? RiskTier::moderate : RiskTier::low);
  result.warnings.push_back("Simplified coefficients; confirm with DFCI PREMM5 before genetics referral.");
  if (p >= 0.025)
    result.warnings.push_back("Meets common \u22652.5% testing threshold from decision-curve analyses.");
  result.primaryValue = roundHalfUp(p * 1000) / 10;
  return result;
}

constexpr std::array<std::string_view, 2> sexValues{"M", "F"};
constexpr std::array<InputField, 4> premm5Fields{{
    {"age", "Age", "number", true, {}},
    {"sex", "Sex", "enum", std::nullopt, sexValues},
    {"personalColorectalCancer", "Personal CRC", "boolean", std::nullopt, {}},
    {"fdrColorectalCount", "FDR colorectal cancers", "number", std::nullopt, {}},
}};

CalculatorResult evaluateFib4(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  const double ast = toNumber(inputs.get("ast"));
  const double alt = toNumber(inputs.get("alt"));
  const double platelets = toNumber(inputs.get("platelets"));
  const double f = fib4Index(age, ast, alt, platelets);
  CalculatorResult result;
  result.raw.push_back(RawValue::ofNumber("fib4", f));
  result.raw.push_back(RawValue::ofNumber("age", age));
  result.raw.push_back(RawValue::ofNumber("ast", ast));
  result.raw.push_back(RawValue::ofNumber("alt", alt));
  result.raw.push_back(RawValue::ofNumber("platelets", platelets));
  const std::string x = formatFixed(f, 2);
  // Exactly 1.45 and 3.25 are indeterminate. The comparison uses the unrounded index, so 1.449 is
  // shown as 1.45 but still counts as low.
  if (f < 1.45) {
    result.tier = RiskTier::low;
    result.display = "FIB-4 " + x + " \u2014 low risk of advanced fibrosis";
  } else if (f > 3.25) {
    result.tier = RiskTier::high;
    result.display = "FIB-4 " + x + " \u2014 higher risk of advanced fibrosis / consider HCC surveillance pathway";
  } else {
    result.tier = RiskTier::indeterminate;
    result.display = "FIB-4 " + x + " \u2014 indeterminate fibrosis risk";
  }
  // fib4Index raises a lower ALT to 1 and still returns a number, so this warning tells the reader
  // that the inputs were out of range.
  if (alt <= 0 || ast <= 0) result.warnings.push_back("AST/ALT must be > 0 for valid FIB-4.");
  result.primaryValue = roundHalfUp(f * 100) / 100;
  return result;
}

constexpr std::array<InputField, 4> fib4Fields{{
    {"age", "Age (years)", "number", true, {}},
    {"ast", "AST (U/L)", "number", true, {}},
    {"alt", "ALT (U/L)", "number", true, {}},
    {"platelets", "Platelets (10\u2079/L)", "number", true, {}},
}};

}  // namespace

double premmProbability(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  const InputValue sex = inputs.get("sex");
  // Only the exact text "M" counts as male; "m", a missing value or a number leaves the sum as it
  // is.
  const bool male = sex.kind == InputValue::Kind::text && sex.text == "M";
  double sum = -3.85;
  sum = sum + 0.028 * age;
  if (male) sum = sum - 0.35;
  if (toFlag(inputs.get("personalColorectalCancer"))) sum = sum + 1.25;
  if (toFlag(inputs.get("personalEndometrialCancer"))) sum = sum + 1.4;
  // Relative counts are capped, so five colorectal cases add as much as three: 0.62 × 3 = 1.86.
  sum = sum + 0.62 * minOf(toNumber(inputs.get("fdrColorectalCount")), 3);
  sum = sum + 0.78 * minOf(toNumber(inputs.get("fdrEndometrialCount")), 2);
  sum = sum + 0.45 * minOf(toNumber(inputs.get("fdrOtherLynchCount")), 2);
  return logistic(sum);
}

double fib4Index(double age, double ast, double alt, double platelets) {
  // Raising ALT and platelets to at least 1 keeps the denominator at 1 or more, so zero or
  // negative values cannot cause a division by zero or a root of a negative number. Age 60, AST
  // 40, ALT 25 and platelets 200 give 2400 / (200 × 5) = 2.4.
  const double s = std::sqrt(maxOf(alt, 1));
  const double d = maxOf(platelets, 1);
  const double numerator = age * ast;
  const double denominator = d * s;
  return numerator / denominator;
}

constinit const Calculator premm5{
    .id = "premm5",
    .version = "1.0-simplified",
    .lastValidated = "2026-05-01",
    .label = "PREMM5 1.0 (Lynch / MMR)",
    .organization = "NCI DCEG / DFCI",
    .licenseRequired = std::nullopt,
    .inputsSchema = {premm5Fields},
    .evaluate = evaluatePremm5,
};

constinit const Calculator fib4{
    .id = "fib4",
    .version = "1.0",
    .lastValidated = "2026-05-01",
    .label = "FIB-4 index",
    .organization = "NIH / hepatology consensus",
    .licenseRequired = std::nullopt,
    .inputsSchema = {fib4Fields},
    .evaluate = evaluateFib4,
};

}  // namespace tavrin
