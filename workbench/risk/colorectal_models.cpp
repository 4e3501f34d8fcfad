// The CRC site: PREMM5, its coefficients, and how the site reads a chart.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "site_chart_use.h"
#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

// beta × min(count, cap).
struct CappedCountTerm {
  double beta;
  double cap;
};

// The PREMM5 betas on the logit scale, signed as published. A negative beta is
// added: adding −b is the same IEEE operation as subtracting b, so the sum rounds
// exactly as the written-out formula does.
struct PremmCoefficients {
  // The log-odds before any other term is added.
  double intercept;
  double age;  // per year
  double male;
  double personalColorectalCancer;
  double personalEndometrialCancer;
  // The family terms stop growing at their caps: with 0.62 and a cap of 3, five relatives add
  // 1.86, the same as three.
  CappedCountTerm fdrColorectal;
  CappedCountTerm fdrEndometrial;
  CappedCountTerm fdrOtherLynch;
};

constexpr PremmCoefficients premmBetas{
    .intercept = -3.85,
    .age = 0.028,
    .male = -0.35,
    .personalColorectalCancer = 1.25,
    .personalEndometrialCancer = 1.4,
    .fdrColorectal = {0.62, 3},
    .fdrEndometrial = {0.78, 2},
    .fdrOtherLynch = {0.45, 2},
};

// The smaller of the two, NaN when either is NaN.
double minOf(double a, double b) {
  // NaN is tested explicitly because a comparison with NaN is false, and b < a alone would return
  // a when b is NaN, hiding it.
  return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : (b < a ? b : a);
}

double termOf(const CappedCountTerm& term, double count) { return term.beta * minOf(count, term.cap); }

// Converts the probability into a tier, texts and a percentage score. The summary later looks up
// "mutationProbability" by that exact name, so the two must change together.
CalculatorResult evaluatePremm5(const CalculatorInputs& inputs) {
  const double p = premmProbability(inputs);
  CalculatorResult result;
  result.raw.push_back(RawValue::ofNumber("mutationProbability", p));
  result.raw.push_back(RawValue::ofNumber("age", toNumber(inputs.get("age"))));
  result.display = "Combined MMR gene mutation probability " + formatPercent(p) + " (PREMM5-aligned simplified model)";
  // The tier uses the unrounded probability and both limits are inclusive. A value of 0.024999 is
  // displayed as 2.50% yet stays moderate, and the threshold warning below follows the same test.
  result.tier = p >= 0.025 ? RiskTier::high : (p >= 0.01 ? RiskTier::moderate : RiskTier::low);
  // Warnings are kept as views, so only texts that outlive the result, such as literals, may be
  // pushed.
  result.warnings.push_back("Simplified coefficients; confirm with DFCI PREMM5 before genetics referral.");
  if (p >= 0.025) result.warnings.push_back("Meets common \u22652.5% testing threshold from decision-curve analyses.");
  // A percentage with one decimal: 0.0234 becomes 23.4, rounds to 23 and gives 2.3. The display
  // keeps two decimals.
  result.primaryValue = roundHalfUp(p * 1000) / 10;
  return result;
}

// The schema holds spans into these arrays, so they need static storage.
constexpr std::array<std::string_view, 2> sexValues{"M", "F"};
constexpr std::array<InputField, 4> premm5Fields{{
    {"age", "Age", "number", true, {}},
    {"sex", "Sex", "enum", std::nullopt, sexValues},
    {"personalColorectalCancer", "Personal CRC", "boolean", std::nullopt, {}},
    {"fdrColorectalCount", "FDR colorectal cancers", "number", std::nullopt, {}},
}};

}  // namespace

// Each step adds one term to the running sum, in this order.
double premmProbability(const CalculatorInputs& inputs) {
  // For a 50-year-old who is not male and has one colorectal relative, the sum is -3.85 + 1.4 +
  // 0.62 = -1.83, a probability of about 0.138.
  const PremmCoefficients& b = premmBetas;
  const double age = toNumber(inputs.get("age"));
  const InputValue sex = inputs.get("sex");
  // Only the text "M" adds the male term; a missing sex or another value leaves the sum unchanged.
  const bool male = sex.kind == InputValue::Kind::text && sex.text == "M";
  double sum = b.intercept;
  sum = sum + b.age * age;
  if (male) sum = sum + b.male;
  if (toFlag(inputs.get("personalColorectalCancer"))) sum = sum + b.personalColorectalCancer;
  if (toFlag(inputs.get("personalEndometrialCancer"))) sum = sum + b.personalEndometrialCancer;
  sum = sum + termOf(b.fdrColorectal, toNumber(inputs.get("fdrColorectalCount")));
  sum = sum + termOf(b.fdrEndometrial, toNumber(inputs.get("fdrEndometrialCount")));
  sum = sum + termOf(b.fdrOtherLynch, toNumber(inputs.get("fdrOtherLynchCount")));
  return logistic(sum);
}

// The extern declaration in the header gives this const record external linkage, which the
// registry needs to take its address.
constinit const Calculator premm5{
    .id = "premm5",
    .version = "1.0-simplified",
    .lastValidated = "2026-05-01",
    .label = "PREMM5 1.0 (Lynch / MMR)",
    .organization = "NCI DCEG / DFCI",
    .licenseRequired = std::nullopt,
    .inputsSchema = {premm5Fields},
    .evaluate = evaluatePremm5,
    .rationaleOpening = "Lynch syndrome testing pathways often use PREMM5 probability thresholds. ",
};

// Always returns a value, because missing history simply gives false flags and zero counts;
// colorectalSummary relies on this.
std::optional<CalculatorInputs> colorectalChartInputs(const Patient& patient) {
  CalculatorInputs in;
  in.set("age", InputValue::of(patient.age));
  in.set("sex", InputValue::of(sexText(patient.sex)));
  in.set("personalColorectalCancer", InputValue::of(hasRiskNote(patient, {"colonic", "colon", "crc"})));
  // Fixed to false, so inputs built from a chart never add the 1.4 term.
  in.set("personalEndometrialCancer", InputValue::of(false));
  in.set("fdrColorectalCount", InputValue::of(countFamilyHistory(patient, {"colorectal", "colon"})));
  in.set("fdrEndometrialCount", InputValue::of(countFamilyHistory(patient, {"uterine", "ovarian", "endometrial"})));
  // The counts are independent: one entry naming both Lynch and colon cancer raises this count and
  // the colorectal one.
  in.set("fdrOtherLynchCount", InputValue::of(countFamilyHistory(patient, {"lynch", "gastric", "renal", "sebaceous"})));
  return in;
}

std::optional<std::string_view> colorectalSummary(const Patient& patient, TextArena& arena) {
  // Dereferenced without a check, which holds only while colorectalChartInputs cannot return
  // nothing.
  const CalculatorResult premm = premm5.evaluate(*colorectalChartInputs(patient));
  // This pattern only decides whether the note appears and is separate from the patterns that feed
  // the model. Gastric history alone raises the probability but does not add the note.
  const std::string_view familyNote = countFamilyHistory(patient, {"colorectal", "lynch", "uterine", "ovarian"}) > 0
                                          ? " \u00b7 elevated FH warrants genetics review per policy"
                                          : "";
  return arena.concat({"FIT / colonoscopy continuum per ACS/NCCN \u00b7 PREMM5 ",
                       formatPercent(premm.rawNumber("mutationProbability").value_or(0)), familyNote});
}

}  // namespace tavrin
