#include <array>
#include <string>
#include <string_view>

#include "tavrin/risk/calculator.h"

namespace tavrin {
namespace {

// The inputs of PLCOm2012 as the model reads them.
struct LungInputs {
  double age;
  double bmi;
  double packYears;
  std::string smokingStatus;
  double yearsSinceQuit;
  double educationLevel;
  InputValue race;
  bool chronicBronchitis;
  bool personalCancerHistory;
  bool familyLungCancer;
  bool copd;
};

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

// Race terms; compared exactly, case included, and only with text values.
struct RaceTerm {
  std::string_view race;
  double coefficient;
};
constexpr std::array<RaceTerm, 4> raceTerms{{
    {"black", 0.3944778},
    {"native", 0.0259171},
    {"asian", -0.3574443},
    {"hispanic", -0.3997762},
}};

double linearPredictor(const LungInputs& in) {
  double lp = -4.532506;
  lp = lp + 0.0778868 * (in.age - 62);
  lp = lp + 0.0309845 * (in.educationLevel - 4);
  lp = lp - 0.0812744 * (in.bmi - 27);
  if (in.chronicBronchitis) lp = lp + 0.0330055;
  if (in.personalCancerHistory) lp = lp + 0.2956462;
  if (in.familyLungCancer) lp = lp + 0.2031393;
  if (in.copd) lp = lp + 0.2964794;
  if (in.race.kind == InputValue::Kind::text) {
    for (const RaceTerm& term : raceTerms) {
      if (in.race.text != term.race) continue;
      lp = lp + term.coefficient;  // adding a negative coefficient is the same operation as subtracting it
      break;
    }
  }
  if (in.smokingStatus == "current") {
    lp = lp + 0.3566333;
    lp = lp + 0.0344322 * (in.packYears - 40);
  } else if (in.smokingStatus == "former") {
    lp = lp + 0.2937648;
    lp = lp - 0.0319501 * (in.yearsSinceQuit - 10);
    lp = lp + 0.0344322 * (in.packYears - 40);
  }
  return lp;
}

CalculatorResult evaluatePlcom2012(const CalculatorInputs& inputs) {
  const LungInputs in = readLungInputs(inputs);
  CalculatorResult result;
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
  result.tier = p >= 0.015 ? RiskTier::high : (p >= 0.008 ? RiskTier::moderate : RiskTier::low);
  result.primaryValue = roundHalfUp(p * 1000) / 10;
  return result;
}

constexpr std::array<std::string_view, 3> plcomStatuses{"current", "former", "never"};
constexpr std::array<InputField, 7> plcomFields{{
    {"age", "Age", "number", true, {}},
    {"bmi", "BMI", "number", true, {}},
    {"packYears", "Pack-years", "number", true, {}},
    {"smokingStatus", "Smoking status", "enum", std::nullopt, plcomStatuses},
    {"yearsSinceQuit", "Years since quit", "number", std::nullopt, {}},
    {"copd", "COPD", "boolean", std::nullopt, {}},
    {"familyLungCancer", "Family lung cancer", "boolean", std::nullopt, {}},
}};

CalculatorResult evaluateUspstfLdct(const CalculatorInputs& inputs) {
  const double age = toNumber(inputs.get("age"));
  const double packYears = toNumber(inputs.get("packYears"));
  const std::string status = valueText(inputs.get("smokingStatus"), "never");
  const double yearsSinceQuit = toNumber(inputs.get("yearsSinceQuit"), 99);
  CalculatorResult result;
  result.raw.push_back(RawValue::ofNumber("age", age));
  result.raw.push_back(RawValue::ofNumber("packYears", packYears));
  if (status == "never") {
    result.raw.push_back(RawValue::ofNull("yearsSinceQuit"));
    result.raw.push_back(RawValue::ofBool("eligible", false));
    result.display = "Not eligible \u2014 never smoker per USPSTF LDCT criteria";
    result.tier = RiskTier::notEligible;
    result.primaryValue = 0;
    return result;
  }
  const bool ageOk = age >= 50 && age <= 80;
  const bool packYearsOk = packYears >= 20;
  const bool quitOk = status == "current" || (status == "former" && yearsSinceQuit <= 15);
  if (!ageOk) result.warnings.push_back("Age outside USPSTF 50\u201380 band for LDCT screening.");
  if (!packYearsOk) result.warnings.push_back("Pack-year history below 20 pack-year threshold.");
  if (status == "former" && yearsSinceQuit > 15)
    result.warnings.push_back("Former smoker quit more than 15 years ago \u2014 not eligible.");
  const bool eligible = ageOk && packYearsOk && quitOk;
  result.raw.push_back(RawValue::ofNumber("yearsSinceQuit", yearsSinceQuit));
  result.raw.push_back(RawValue::ofBool("eligible", eligible));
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

double plcomLinearPredictor(const CalculatorInputs& inputs) { return linearPredictor(readLungInputs(inputs)); }

constinit const Calculator plcom2012{
    .id = "plcom2012",
    .version = "2014.2b",
    .lastValidated = "2026-05-01",
    .label = "PLCOm2012 6-year lung cancer risk",
    .organization = "NCI Division of Cancer Prevention",
    .licenseRequired = std::nullopt,
    .inputsSchema = {plcomFields},
    .evaluate = evaluatePlcom2012,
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
};

}  // namespace tavrin
