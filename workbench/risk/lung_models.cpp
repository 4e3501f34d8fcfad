// The LUNG site: PLCOm2012 and USPSTF LDCT eligibility, their coefficients, and how the site reads a chart.
#include <array>
#include <string>
#include <string_view>

#include "site_chart_use.h"
#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

// The inputs of PLCOm2012 as the model reads them.
struct LungInputs {
  double age;
  double bmi;
  double packYears;
  // Compared exactly with "current", "former" and "never", so another spelling such as "Former"
  // matches none of them.
  std::string smokingStatus;
  double yearsSinceQuit;
  double educationLevel;
  // Kept as an InputValue rather than as text so that linearPredictor can tell a text race from a
  // number, a flag or a missing value.
  InputValue race;
  bool chronicBronchitis;
  bool personalCancerHistory;
  bool familyLungCancer;
  bool copd;
};

// An absent or non-finite value takes the fallback given here, but toNumber turns an explicit null
// into 0, so a null bmi reads 0 while an absent one reads 27. The fallbacks 27, 10 and 4 equal the
// centres in plcomBetas, which makes the term of a missing bmi, quit time or education level 0. A
// missing or null smokingStatus becomes "never", and evaluatePlcom2012 then returns early.
LungInputs readLungInputs(const CalculatorInputs& in) {
  return {
      .age = toNumber(in.get("age")),
      .bmi = toNumber(in.get("bmi"), 27),
      .packYears = toNumber(in.get("packYears")),
      .smokingStatus = valueText(in.get("smokingStatus"), "never"),
      .yearsSinceQuit = toNumber(in.get("yearsSinceQuit"), 10),
      .educationLevel = toNumber(in.get("educationLevel"), 4),
      .race = in.get("race"),  // missing reads as "white", which adds no term
      .chronicBronchitis = toFlag(in.get("chronicBronchitis")),
      .personalCancerHistory = toFlag(in.get("personalCancerHistory")),
      .familyLungCancer = toFlag(in.get("familyLungCancer")),
      .copd = toFlag(in.get("copd")),
  };
}

// A race term; the race is compared exactly, case included, and only with text values.
struct RaceTerm {
  std::string_view race;
  double beta;
};

// beta × (value − centre).
struct CentredTerm {
  double beta;
  double centre;
};

// The PLCOm2012 betas on the logit scale, signed as published. A negative beta is
// added: adding −b is the same IEEE operation as subtracting b, so the sum rounds
// exactly as the written-out formula does.
struct PlcomCoefficients {
  double intercept;
  CentredTerm age;
  CentredTerm educationLevel;
  CentredTerm bmi;
  double chronicBronchitis;
  double personalCancerHistory;
  double familyLungCancer;
  double copd;
  std::array<RaceTerm, 4> race;  // "white" and any other race add nothing
  double currentSmoker;
  double formerSmoker;
  CentredTerm yearsSinceQuit;  // former smokers
  CentredTerm packYears;       // current and former smokers
};

// The centres of bmi, educationLevel and yearsSinceQuit are repeated as fallbacks in
// readLungInputs. Change both together, or a missing value starts to shift the score.
constexpr PlcomCoefficients plcomBetas{
    .intercept = -4.532506,
    .age = {0.0778868, 62},
    .educationLevel = {0.0309845, 4},
    .bmi = {-0.0812744, 27},
    .chronicBronchitis = 0.0330055,
    .personalCancerHistory = 0.2956462,
    .familyLungCancer = 0.2031393,
    .copd = 0.2964794,
    .race = {{
        {"black", 0.3944778},
        {"native", 0.0259171},
        {"asian", -0.3574443},
        {"hispanic", -0.3997762},
    }},
    .currentSmoker = 0.3566333,
    .formerSmoker = 0.2937648,
    .yearsSinceQuit = {-0.0319501, 10},
    .packYears = {0.0344322, 40},
};

// Zero at the centre, then beta per unit away from it: age 70 gives 0.0778868 × (70 − 62) =
// 0.6230944 on the logit scale.
double termOf(const CentredTerm& term, double value) { return term.beta * (value - term.centre); }

// Each step adds one term to the running sum, in this order.
double linearPredictor(const LungInputs& in) {
  const PlcomCoefficients& b = plcomBetas;
  // Floating-point addition is not associative, so regrouping or reordering the steps can change
  // the last bits of the result. At age 62, education level 4 and bmi 27 the centred terms are 0;
  // a current smoker with 40 pack-years and no other factor ends at −4.532506 + 0.3566333 =
  // −4.1758727, which logistic turns into about 0.0151.
  double lp = b.intercept;
  lp = lp + termOf(b.age, in.age);
  lp = lp + termOf(b.educationLevel, in.educationLevel);
  lp = lp + termOf(b.bmi, in.bmi);
  if (in.chronicBronchitis) lp = lp + b.chronicBronchitis;
  if (in.personalCancerHistory) lp = lp + b.personalCancerHistory;
  if (in.familyLungCancer) lp = lp + b.familyLungCancer;
  if (in.copd) lp = lp + b.copd;
  if (in.race.kind == InputValue::Kind::text) {
    for (const RaceTerm& term : b.race) {
      if (in.race.text != term.race) continue;
      lp = lp + term.beta;
      // The races in the table are distinct, so one match ends the search.
      break;
    }
  }
  // Pack-years are centred at 40, so a lighter history lowers the sum: 20 pack-years add 0.0344322
  // × (20 − 40) = −0.688644. A status other than these two adds no smoking term at all.
  if (in.smokingStatus == "current") {
    lp = lp + b.currentSmoker;
    lp = lp + termOf(b.packYears, in.packYears);
  } else if (in.smokingStatus == "former") {
    lp = lp + b.formerSmoker;
    lp = lp + termOf(b.yearsSinceQuit, in.yearsSinceQuit);
    lp = lp + termOf(b.packYears, in.packYears);
  }
  return lp;
}

// Reads the inputs once, answers never-smokers early, and otherwise sends the linear predictor
// through logistic to get a probability between 0 and 1.
CalculatorResult evaluatePlcom2012(const CalculatorInputs& inputs) {
  const LungInputs in = readLungInputs(inputs);
  CalculatorResult result;
  // The sum would yield a number for a never-smoker too, so this check must come before it. The
  // result still carries risk6y, as 0, for callers that look it up by name, but primaryValue is
  // not set.
  if (in.smokingStatus == "never") {
    result.raw.push_back(RawValue::ofNumber("risk6y", 0));
    result.display = "Not applicable \u2014 PLCOm2012 is for ever-smokers";
    result.tier = RiskTier::notEligible;
    result.warnings.push_back("Patient is a never-smoker; model not applicable.");
    return result;
  }
  const double p = logistic(linearPredictor(in));
  result.raw.push_back(RawValue::ofNumber("risk6y", p));
  result.raw.push_back(RawValue::ofNumber("age", in.age));
  result.raw.push_back(RawValue::ofNumber("packYears", in.packYears));
  result.raw.push_back(RawValue::ofNumber("bmi", in.bmi));
  result.display = "6-year lung cancer risk " + formatPercent(p);
  // The tier is chosen from the unrounded p, and both limits are inclusive. With p = 0.01496 the
  // primaryValue rounds to 1.5, yet the tier is moderate because p is below 0.015.
  result.tier = p >= 0.015 ? RiskTier::high : (p >= 0.008 ? RiskTier::moderate : RiskTier::low);
  // A percentage with one decimal: p = 0.0234 becomes 23.4, rounds to 23 and ends as 2.3.
  result.primaryValue = roundHalfUp(p * 1000) / 10;
  return result;
}

constexpr std::array<std::string_view, 3> plcomStatuses{"current", "former", "never"};
// Lists seven of the eleven inputs that readLungInputs reads. Race, education level, chronic
// bronchitis and personal cancer history have no entry here, though they count in the sum when
// they are set.
constexpr std::array<InputField, 7> plcomFields{{
    {"age", "Age", "number", true, {}},
    {"bmi", "BMI", "number", true, {}},
    {"packYears", "Pack-years", "number", true, {}},
    {"smokingStatus", "Smoking status", "enum", std::nullopt, plcomStatuses},
    {"yearsSinceQuit", "Years since quit", "number", std::nullopt, {}},
    {"copd", "COPD", "boolean", std::nullopt, {}},
    {"familyLungCancer", "Family lung cancer", "boolean", std::nullopt, {}},
}};

// Applies three rules, on age, pack-years and smoking status with quit time, and requires all of
// them. Never-smokers leave before the rules are tested.
CalculatorResult evaluateUspstfLdct(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  const double packYears = toNumber(inputs.get("packYears"));
  const std::string status = valueText(inputs.get("smokingStatus"), "never");
  // An absent quit time reads as 99 years, which fails the 15-year rule, so a former smoker needs
  // a recorded quit time to qualify.
  const double yearsSinceQuit = toNumber(inputs.get("yearsSinceQuit"), 99);
  CalculatorResult result;
  result.raw.push_back(RawValue::ofNumber("age", age));
  result.raw.push_back(RawValue::ofNumber("packYears", packYears));
  if (status == "never") {
    // The null entry keeps the raw values under the same names and in the same order as on the
    // path below.
    result.raw.push_back(RawValue::ofNull("yearsSinceQuit"));
    result.raw.push_back(RawValue::ofBool("eligible", false));
    result.display = "Not eligible \u2014 never smoker per USPSTF LDCT criteria";
    result.tier = RiskTier::notEligible;
    result.primaryValue = 0;
    return result;
  }
  // The limits are inclusive on both sides: ages 50 and 80, exactly 20 pack-years and a quit 15
  // years ago still pass.
  const bool ageOk = age >= 50 && age <= 80;
  const bool packYearsOk = packYears >= 20;
  const bool quitOk = status == "current" || (status == "former" && yearsSinceQuit <= 15);
  // Each rule warns on its own, so a patient who fails several gets a reason for each one.
  if (!ageOk) result.warnings.push_back("Age outside USPSTF 50\u201380 band for LDCT screening.");
  if (!packYearsOk) result.warnings.push_back("Pack-year history below 20 pack-year threshold.");
  if (status == "former" && yearsSinceQuit > 15)
    result.warnings.push_back("Former smoker quit more than 15 years ago \u2014 not eligible.");
  const bool eligible = ageOk && packYearsOk && quitOk;
  result.raw.push_back(RawValue::ofNumber("yearsSinceQuit", yearsSinceQuit));
  result.raw.push_back(RawValue::ofBool("eligible", eligible));
  // refineLungDrilldown searches this text for "Eligible" with a capital E. Rewording either
  // string can change which patients get the extra tier label.
  result.display = eligible ? "Eligible for annual LDCT shared decision / screening (USPSTF 2021 Grade B)"
                            : "Not eligible for routine LDCT under USPSTF 2021 criteria";
  result.tier = eligible ? RiskTier::eligible : RiskTier::notEligible;
  result.primaryValue = eligible ? 1 : 0;
  return result;
}

constexpr std::array<std::string_view, 3> ldctStatuses{"never", "former", "current"};
constexpr std::array<InputField, 4> ldctFields{{
    {"age", "Age (years)", "number", true, {}},
    {"packYears", "Pack-years", "number", true, {}},
    {"smokingStatus", "Smoking status", "enum", std::nullopt, ldctStatuses},
    {"yearsSinceQuit", "Years since quit", "number", std::nullopt, {}},
}};

}  // namespace

// Skips the never-smoker check of evaluatePlcom2012, so a never-smoker gets a number here as well,
// one without smoking terms.
double plcomLinearPredictor(const CalculatorInputs& inputs) { return linearPredictor(readLungInputs(inputs)); }

// constinit makes the compiler reject this record unless it is initialised at compile time, so it
// is ready before any dynamic initialisation runs.
constinit const Calculator plcom2012{
    .id = "plcom2012",
    .version = "2014.2b",
    .lastValidated = "2026-05-01",
    .label = "PLCOm2012 6-year lung cancer risk",
    .organization = "NCI Division of Cancer Prevention",
    .licenseRequired = std::nullopt,
    .inputsSchema = {plcomFields},
    .evaluate = evaluatePlcom2012,
    .rationaleOpening =
        "PLCOm2012 6-year probability informs LDCT counseling intensity alongside USPSTF eligibility. "
        "Current output: ",
};

constinit const Calculator uspstfLdctEligibility{
    .id = "uspstf_ldct_eligibility",
    .version = "2021.1",
    .lastValidated = "2026-05-01",
    .label = "USPSTF LDCT eligibility",
    .organization = "USPSTF",
    .licenseRequired = std::nullopt,
    .inputsSchema = {ldctFields},
    .evaluate = evaluateUspstfLdct,
    .rationaleOpening = "USPSTF Grade B criteria are rule-based (age, pack-years, quit time). ",
};

// Fills all eleven inputs and always returns a value; lungSummary relies on that when it
// dereferences the result unchecked.
std::optional<CalculatorInputs> lungChartInputs(const Patient& patient) {
  const ChartRecord& chart = patient.ehr;
  CalculatorInputs in;
  in.set("age", InputValue::of(patient.age));
  in.set("bmi", InputValue::of(chart.bmi));
  in.set("packYears", InputValue::of(chart.packYears.value_or(0)));
  in.set("smokingStatus", InputValue::of(chart.smokingStatus.empty() ? "never" : chart.smokingStatus));
  in.set("yearsSinceQuit", InputValue::of(chart.yearsSinceQuit.value_or(0)));
  // Education level 4 is the centre of its term and "white" has no race term, so these two fixed
  // values leave the sum unchanged.
  in.set("educationLevel", InputValue::of(4));
  in.set("race", InputValue::of("white"));
  // A "copd" match sets this flag and the copd flag below, so such a patient gets both terms:
  // 0.0330055 + 0.2964794 = 0.3294849.
  in.set("chronicBronchitis", InputValue::of(hasComorbidity(patient, {"copd", "bronchitis"})));
  in.set("personalCancerHistory", InputValue::of(hasRiskNote(patient, {"cancer"})));
  in.set("familyLungCancer", InputValue::of(countFamilyHistory(patient, {"lung"}) > 0));
  in.set("copd", InputValue::of(hasComorbidity(patient, {"copd"})));
  return in;
}

std::optional<std::string_view> lungSummary(const Patient& patient, TextArena& arena) {
  const ChartRecord& chart = patient.ehr;
  std::string smoking;
  if (chart.smokingStatus == "never") {
    smoking = "never smoker (structured social hx)";
  } else if (chart.smokingStatus == "former") {
    smoking = "former smoker \u00b7 quit ~";
    // The quit time is optional in the chart, and "?" stands in for a missing one.
    smoking += chart.yearsSinceQuit ? formatNumber(*chart.yearsSinceQuit) : "?";
    smoking += "y ago";
  } else {
    smoking = "current smoker (structured social hx)";
  }
  if (chart.smokingStatus == "never")
    return arena.concat({"PLCOm2012 N/A (never smoker) \u00b7 USPSTF LDCT not eligible \u00b7 ", smoking});

  // Both calculators run on one set of inputs, so the percentage and the verdict describe the same
  // reading of the chart.
  const CalculatorInputs inputs = *lungChartInputs(patient);
  const CalculatorResult plco = plcom2012.evaluate(inputs);
  const CalculatorResult ldct = uspstfLdctEligibility.evaluate(inputs);
  const std::string percent = formatPercent(plco.rawNumber("risk6y").value_or(0));
  const std::string packYears = formatNumber(chart.packYears.value_or(0));
  // Under 50 the age band replaces the verdict. Patients over 80 take the normal path below and
  // read "LDCT not eligible".
  if (patient.age < 50)
    return arena.concat({"Below USPSTF 50\u201380 band \u00b7 PLCOm2012 6y ", percent, " \u00b7 ", packYears,
                         " pack-years \u00b7 ", smoking});
  const std::string_view verdict = ldct.tier == RiskTier::eligible ? "LDCT eligible" : "LDCT not eligible";
  return arena.concat(
      {"PLCOm2012 6y ", percent, " \u00b7 ", verdict, " \u00b7 ", packYears, " pack-years \u00b7 ", smoking});
}

// The eligibility verdict joins the rationale, and an eligible patient's tier label.
void refineLungDrilldown(CalculatorDrilldown& drill, const CalculatorInputs& inputs, TextArena& arena) {
  // Only the verdict's display is shown, so it is evaluated without a drill-down of its own.
  const std::string ldct = uspstfLdctEligibility.evaluate(inputs).display;
  // Appends to the rationale already in the drill-down, so that text must be in place before this
  // call.
  drill.rationale = arena.concat({drill.rationale, " ", ldct, "."});
  // The search is case-sensitive: "Not eligible for routine LDCT" has a small e and does not
  // match.
  if (ldct.find("Eligible") != std::string::npos)
    drill.tierLabel = arena.concat({drill.tierLabel, " \u00b7 LDCT eligible"});
}

}  // namespace tavrin
