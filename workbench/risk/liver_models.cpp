// The LIVER site: FIB-4, the seed-filled labs, and how the site reads a chart.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "site_chart_use.h"
#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

// The larger of the two, NaN when either is NaN.
double maxOf(double a, double b) {
  // The explicit test keeps NaN visible: b > a is false for a NaN b and would return a.
  return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : (b > a ? b : a);
}

CalculatorResult evaluateFib4(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  const double ast = toNumber(inputs.get("ast"));
  const double alt = toNumber(inputs.get("alt"));
  const double platelets = toNumber(inputs.get("platelets"));
  const double f = fib4Index(age, ast, alt, platelets);
  CalculatorResult result;
  // These five figures fill the result's raw list exactly, so another one needs a larger capacity
  // there. liverSummary reads "fib4" by name.
  result.raw.push_back(RawValue::ofNumber("fib4", f));
  result.raw.push_back(RawValue::ofNumber("age", age));
  result.raw.push_back(RawValue::ofNumber("ast", ast));
  result.raw.push_back(RawValue::ofNumber("alt", alt));
  result.raw.push_back(RawValue::ofNumber("platelets", platelets));
  const std::string x = formatFixed(f, 2);
  // The cut-offs apply to the unrounded index and are strict: exactly 1.45 or 3.25 is
  // indeterminate, while 1.4496 is low although its text reads 1.45.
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
  // The warning accompanies the result and does not stop it; the index is still computed, with a
  // non-positive ALT counted as 1.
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

// Age × AST / (platelets × √ALT). Age 60, AST 80, ALT 64 and platelets 150 give 4800 / (150 × 8) =
// 4.
double fib4Index(double age, double ast, double alt, double platelets) {
  // ALT and platelets are raised to at least 1, which avoids the root of a negative number and
  // keeps the divisor from reaching zero.
  const double s = std::sqrt(maxOf(alt, 1));
  const double d = maxOf(platelets, 1);
  const double numerator = age * ast;
  const double denominator = d * s;
  return numerator / denominator;
}

constinit const Calculator fib4{
    .id = "fib4",
    .version = "1.0",
    .lastValidated = "2026-05-01",
    .label = "FIB-4 index",
    .organization = "NIH / hepatology consensus",
    .licenseRequired = std::nullopt,
    .inputsSchema = {fib4Fields},
    .evaluate = evaluateFib4,
    .rationaleOpening =
        "FIB-4 is used to stratify fibrosis and HCC surveillance in viral hepatitis / cirrhosis cohorts. ",
};

HepaticLabs filledHepaticLabs(const ChartRecord& chart, std::uint32_t seed) {
  // Labs on the chart win and the seed is then ignored.
  if (chart.hepaticLabs) return *chart.hepaticLabs;
  // A fraction from 0 to 0.999 that depends only on the seed, so the same seed and chart repeat
  // the same labs. Seed 12500 gives 0.5.
  const double r = static_cast<double>(seed % 1000) / 1000;
  // A comorbidity naming hepatitis selects the first set of ranges too, even without cirrhosis.
  const bool cirrhotic =
      std::any_of(chart.comorbidities.begin(), chart.comorbidities.end(), [](std::string_view entry) {
        return matchesPattern(entry, {"cirrhosis", "hepatitis"});
      });
  // As r stays below 1, the result never reaches m: scaled(80) runs from 0 to 79.
  const auto scaled = [r](int m) { return static_cast<int>(r * m); };  // non-negative, so truncation floors
  // The three values share one r and rise together, within 55–134, 48–107 and 90–149; r = 0.5
  // gives 95, 78 and 120.
  if (cirrhotic) return {55 + scaled(80), 48 + scaled(60), 90 + scaled(60)};
  // The ranges here are 22–46, 20–49 and 180–299; r = 0.5 gives 34, 35 and 240, since 12.5 is cut
  // to 12.
  return {22 + scaled(25), 20 + scaled(30), 180 + scaled(120)};
}

// Works on a copy, so derived labs are never written into the caller's chart.
ChartRecord fillHepaticLabs(const ChartRecord& chart, std::uint32_t seed) {
  ChartRecord copy = chart;
  copy.hepaticLabs = filledHepaticLabs(chart, seed);
  return copy;
}

// Only a chart with labs gives the inputs; the drill-down and the summary read it with fillHepaticLabs.
std::optional<CalculatorInputs> liverChartInputs(const Patient& patient) {
  const std::optional<HepaticLabs>& labs = patient.ehr.hepaticLabs;
  if (!labs) return std::nullopt;
  CalculatorInputs in;
  in.set("age", InputValue::of(patient.age));
  in.set("ast", InputValue::of(labs->astUPerL));
  in.set("alt", InputValue::of(labs->altUPerL));
  in.set("platelets", InputValue::of(labs->platelets10e9PerL));
  return in;
}

std::optional<std::string_view> liverSummary(const Patient& patient, TextArena& arena) {
  const std::optional<CalculatorInputs> inputs = liverChartInputs(patient);
  // Reached only when the chart was not filled first; riskSummary fills it before calling.
  if (!inputs) return std::nullopt;
  const CalculatorResult result = fib4.evaluate(*inputs);
  // evaluateFib4 always records "fib4" as a number, so the 0 is only a formal fallback.
  return arena.concat({"FIB-4 ", formatFixed(result.rawNumber("fib4").value_or(0), 2),
                       " \u00b7 HCV RNA / cirrhosis surveillance where indicated"});
}

}  // namespace tavrin
