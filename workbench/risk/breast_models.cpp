// The BREAST site: Tyrer–Cuzick (a stub) and NCI BCRAT, their coefficients, and how the site reads a chart.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "site_chart_use.h"
#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

// Baseline 5-year risk by age bucket 35, 40, …, 75.
constexpr std::array<double, 9> gailBaselineByBucket{0.00088, 0.00145, 0.00233, 0.00368, 0.00566,
                                                     0.0083,  0.0117,  0.0159,  0.0208};

// Relative risks of the Gail factors by category; every other category has relative risk 1.
struct GailRelativeRisks {
  // Applies strictly below 12, so an age of exactly 12 is in the reference group.
  double menarcheBefore12;
  double menarcheAt14OrLater;
  double noFirstBirth;  // no children, or no age at first birth
  double firstBirthAt30OrLater;
  double firstBirthBefore20;
  double oneRelative;
  double twoOrMoreRelatives;
  double atypicalHyperplasia;  // whatever the number of biopsies
  double twoOrMoreBiopsies;
  double oneBiopsy;
};

constexpr GailRelativeRisks gailRelativeRisks{
    .menarcheBefore12 = 1.21,
    .menarcheAt14OrLater = 0.93,
    .noFirstBirth = 1.1,
    .firstBirthAt30OrLater = 1.31,
    .firstBirthBefore20 = 0.89,
    .oneRelative = 1.8,
    .twoOrMoreRelatives = 2.5,
    .atypicalHyperplasia = 4.2,
    .twoOrMoreBiopsies = 1.7,
    .oneBiopsy = 1.69,
};

// Ages from 12 to just under 14 are the reference group. For example 11 gives 1.21, 13 gives 1 and
// 14 gives 0.93.
double menarcheFactor(double ageMenarche) {
  if (ageMenarche < 12) return gailRelativeRisks.menarcheBefore12;
  if (ageMenarche >= 14) return gailRelativeRisks.menarcheAt14OrLater;
  return 1;
}

// A missing ageFirstBirth (absent or null) counts like having no children.
double firstBirthFactor(bool hasChildren, const InputValue& ageFirstBirth) {
  // Tested before the conversion, so that a missing age is not taken for a number and placed in an
  // age group.
  if (!hasChildren || ageFirstBirth.isMissing()) return gailRelativeRisks.noFirstBirth;
  const double age = toNumber(ageFirstBirth);
  // 30 itself belongs to the upper group and 20 to the reference group, which runs to just under
  // 30.
  if (age >= 30) return gailRelativeRisks.firstBirthAt30OrLater;
  if (age < 20) return gailRelativeRisks.firstBirthBefore20;
  return 1;
}

// Zero and negative counts carry no added risk. The factor does not grow past two relatives: 2 and
// 5 both give 2.5.
double relativesFactor(double firstDegreeRelatives) {
  if (firstDegreeRelatives <= 0) return 1;
  if (firstDegreeRelatives == 1) return gailRelativeRisks.oneRelative;
  return gailRelativeRisks.twoOrMoreRelatives;
}

// The cases exclude each other and hyperplasia comes first, so it replaces the biopsy factor
// instead of multiplying it: two biopsies with hyperplasia give 4.2, not 4.2 times 1.7.
double biopsiesFactor(double biopsies, bool atypicalHyperplasia) {
  if (atypicalHyperplasia) return gailRelativeRisks.atypicalHyperplasia;
  if (biopsies >= 2) return gailRelativeRisks.twoOrMoreBiopsies;
  if (biopsies == 1) return gailRelativeRisks.oneBiopsy;
  return 1;
}

// Turns the fraction from gailRisk into a result with a tier. The age limits are checked here and
// not in gailRisk, so a direct caller of that function gets a figure for other ages too.
CalculatorResult evaluateNciBcrat(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  CalculatorResult result;
  if (age < 35 || age > 90) {
    // This path sets neither "risk5y" nor primaryValue; breastSummary relies on the absence and
    // shows a dash.
    result.raw.push_back(RawValue::ofNull("age"));
    result.display = "BCRAT validated for ages ~35\u201390";
    result.tier = RiskTier::indeterminate;
    result.warnings.push_back("Age outside typical BCRAT range.");
    return result;
  }
  const double risk = gailRisk(inputs);
  result.raw.push_back(RawValue::ofNumber("risk5y", risk));
  result.raw.push_back(RawValue::ofNumber("age", age));
  result.display = "5-year breast cancer risk " + formatPercent(risk) + " (Gail-based, white female reference cohort)";
  // The limits are fractions: 0.015 is 1.5% and 0.03 is 3%, and each limit belongs to the higher
  // tier.
  result.tier = risk >= 0.03 ? RiskTier::high : (risk >= 0.015 ? RiskTier::moderate : RiskTier::low);
  result.warnings.push_back("Simplified BCRAT implementation; validate against NCI tool for production.");
  // Gives percent with one decimal, while the tier uses the unrounded risk. A risk of 0.0296
  // becomes 3.0 here and is still moderate.
  result.primaryValue = roundHalfUp(risk * 1000) / 10;
  return result;
}

constexpr std::array<InputField, 4> nciBcratFields{{
    {"age", "Age", "number", true, {}},
    {"ageMenarche", "Age at menarche", "number", std::nullopt, {}},
    {"firstDegreeRelatives", "First-degree relatives with breast CA", "number", std::nullopt, {}},
    {"biopsies", "Prior breast biopsies", "number", std::nullopt, {}},
}};

// The stub's terms, in percent of lifetime risk.
struct TyrerCuzickStubTerms {
  double base;
  double perYearOfAge;
  double perRelative;  // per breast or ovarian cancer in the family
  // Added once as a fixed amount; it does not grow with the BMI.
  double obesity;      // when the BMI is above obesityBmi
  double obesityBmi;
  double cap;
};

constexpr TyrerCuzickStubTerms tyrerCuzickTerms{
    .base = 12,
    .perYearOfAge = 0.25,
    .perRelative = 4,
    .obesity = 3,
    .obesityBmi = 30,
    .cap = 45,
};

// Adds the terms as percentage points, unlike the Gail model, which multiplies factors. Age 60,
// BMI 32 and one relative give 12 + 15 + 4 + 3 = 34, which is high.
CalculatorResult evaluateTyrerCuzick(const CalculatorInputs& inputs) {
  const TyrerCuzickStubTerms& t = tyrerCuzickTerms;
  const double age = toNumber(inputs.get("age"));
  // The fallback of 25 is below obesityBmi, so it adds no obesity term.
  const double bmi = toNumber(inputs.get("bmi"), 25);
  const double familyBreastCount = toNumber(inputs.get("familyBreastCount"));
  const double ageTerm = age * t.perYearOfAge;
  const double familyTerm = familyBreastCount * t.perRelative;
  // A BMI of exactly 30 adds nothing.
  const double bmiTerm = bmi > t.obesityBmi ? t.obesity : 0;
  const double sum = t.base + ageTerm + familyTerm + bmiTerm;
  // A NaN fails every comparison, so without the isnan test it would turn into the cap of 45 and
  // look like a real figure.
  const double v = std::isnan(sum) || sum < t.cap ? sum : t.cap;
  CalculatorResult result;
  result.raw.push_back(RawValue::ofNumber("lifetimeRiskPct", v));
  result.raw.push_back(RawValue::ofBool("licensed", false));
  result.display = "Illustrative lifetime risk ~" + formatFixed(v, 1) + "% (stub \u2014 license required for IBIS)";
  // There is no low tier. Age alone reaches 20 at 32 years: 12 + 32 × 0.25.
  result.tier = v >= 20 ? RiskTier::high : RiskTier::moderate;
  result.warnings.push_back("License required for production Tyrer\u2013Cuzick / IBIS integration.");
  result.warnings.push_back("Values are deterministic stubs for demo navigation only.");
  // One decimal, halves rounded up: 20.25 becomes 202.5, then 203, then 20.3.
  result.primaryValue = roundHalfUp(v * 10) / 10;
  return result;
}

constexpr std::array<InputField, 3> tyrerCuzickFields{{
    {"age", "Age", "number", true, {}},
    {"bmi", "BMI", "number", std::nullopt, {}},
    {"familyBreastCount", "FH breast/ovarian", "number", std::nullopt, {}},
}};

}  // namespace

// Picks the nearest five-year bucket. Age 42 gives 8.4, rounded to 8, so bucket 40, index 1 and
// 0.00145; age 43 goes to bucket 45.
double gailBaseline(double age) {
  const double bucket = roundHalfUp(age / 5) * 5;
  // A NaN would pass through the clamp below unchanged, and converting it to an index is undefined
  // behaviour.
  if (std::isnan(bucket)) return bucket;
  // Ages beyond the table take its end values, so 90 uses bucket 75. This keeps the index within 0
  // to 8.
  const double clamped = bucket < 35 ? 35 : (bucket > 75 ? 75 : bucket);
  return gailBaselineByBucket[static_cast<std::size_t>((clamped - 35) / 5)];
}

// Multiplies the baseline by one factor per risk group and returns a fraction, not a percentage.
// Age 52 with one relative and everything else in the reference groups gives 0.00368 × 1.8 =
// 0.006624, about 0.7%.
double gailRisk(const CalculatorInputs& inputs) {
  const double menarche = menarcheFactor(toNumber(inputs.get("ageMenarche"), 12));
  const double birth = firstBirthFactor(toFlag(inputs.get("hasChildren")), inputs.get("ageFirstBirth"));
  const double relatives = relativesFactor(toNumber(inputs.get("firstDegreeRelatives")));
  const double biopsies = biopsiesFactor(toNumber(inputs.get("biopsies")), toFlag(inputs.get("atypicalHyperplasia")));
  // Floating-point products depend on their grouping, so another order could change the last
  // digits.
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
    .rationaleOpening = "Gail-based 5-year absolute risk supports shared decision for screening intensity. ",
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
    .rationaleOpening = "Lifetime breast cancer risk models guide supplemental MRI discussions in high-risk programs. ",
};

// Female patients only.
std::optional<CalculatorInputs> breastChartInputs(const Patient& patient) {
  // The empty result is how breastSummary learns that the site does not apply to this patient.
  if (patient.sex != 'F') return std::nullopt;
  // One count serves both models, as firstDegreeRelatives and as familyBreastCount, so ovarian
  // cancers raise the Gail figure too.
  const int breastFamily = countFamilyHistory(patient, {"breast", "ovarian"});
  CalculatorInputs in;
  in.set("age", InputValue::of(patient.age));
  // This and the two fixed values below give a factor of 1 each, so from a chart the Gail figure
  // varies only with age, family count and the biopsy note.
  in.set("ageMenarche", InputValue::of(12));
  in.set("ageFirstBirth", InputValue::of(25));
  in.set("hasChildren", InputValue::of(true));
  in.set("firstDegreeRelatives", InputValue::of(breastFamily));
  // A note gives at most one biopsy, so the factor for two or more is not reached from a chart.
  in.set("biopsies", InputValue::of(hasRiskNote(patient, {"biopsy", "adenoma"}) ? 1 : 0));
  in.set("atypicalHyperplasia", InputValue::of(false));
  in.set("bmi", InputValue::of(patient.ehr.bmi));
  in.set("familyBreastCount", InputValue::of(breastFamily));
  return in;
}

// Runs both models on the same inputs and joins their figures into one line.
std::optional<std::string_view> breastSummary(const Patient& patient, TextArena& arena) {
  const std::optional<CalculatorInputs> inputs = breastChartInputs(patient);
  if (!inputs) return std::nullopt;
  const CalculatorResult tc = tyrerCuzickIbis.evaluate(*inputs);
  const CalculatorResult gail = nciBcrat.evaluate(*inputs);
  // Empty when the age was outside the BCRAT range; the line then shows a dash beside the lifetime
  // figure.
  const std::optional<double> risk5y = gail.rawNumber("risk5y");
  const std::string gailFigure = risk5y ? formatPercent(*risk5y) : "\u2014";
  // Counts breast cancer alone, so a family history of only ovarian cancer raises both figures
  // without this note.
  const std::string_view familyNote =
      countFamilyHistory(patient, {"breast"}) > 0 ? " \u00b7 FH breast CA documented" : "";
  // The pieces include strings that end with this call, so the joined text is built in the arena
  // and not returned as a view of a local.
  return arena.concat({"USPSTF biennial screening window \u00b7 TC lifetime ~",
                       formatFixed(tc.primaryValue.value_or(0), 1), "% \u00b7 BCRAT 5y ", gailFigure, familyNote});
}

// The Gail figure goes in the percentile note; the Tyrer–Cuzick warnings stay in their own list.
void refineBreastDrilldown(CalculatorDrilldown& drill, const CalculatorInputs& inputs, TextArena& arena) {
  // Evaluates the model again for its display text. Outside the age range the note carries the
  // sentence about valid ages in place of a figure.
  drill.percentileNote = arena.concat({"BCRAT: ", nciBcrat.evaluate(inputs).display});
}

}  // namespace tavrin
