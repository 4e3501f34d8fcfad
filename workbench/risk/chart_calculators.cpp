#include "tavrin/risk/chart_calculators.h"

#include <algorithm>

#include "tavrin/base/ascii_case.h"

namespace tavrin {

const std::array<SiteCalculators, 4> calculatorRegistry{{
    {"LUNG", &plcom2012, &uspstfLdctEligibility},
    {"BREAST", &tyrerCuzickIbis, &nciBcrat},
    {"CRC", &premm5, nullptr},
    {"LIVER", &fib4, nullptr},
}};

const SiteCalculators* calculatorsFor(std::string_view siteCode) {
  for (const SiteCalculators& entry : calculatorRegistry)
    if (entry.siteCode == siteCode) return &entry;
  return nullptr;
}

namespace {

template <typename List>
bool anyMatches(const List& entries, Pattern pattern) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](std::string_view entry) { return matchesPattern(entry, pattern); });
}

// The same patient with the labs that the liver calculator reads filled in.
Patient withFilledLabs(const Patient& patient, std::uint32_t seed) {
  Patient copy;
  copy.age = patient.age;
  copy.sex = patient.sex;
  copy.ehr.hepaticLabs = filledHepaticLabs(patient.ehr, seed);
  return copy;
}

std::string_view joinWarnings(const CalculatorResult& result, TextArena& arena) {
  std::string joined;
  for (std::size_t i = 0; i < result.warnings.size(); ++i) {
    if (i) joined += ' ';
    joined.append(result.warnings[i]);
  }
  return arena.store(joined);
}

}  // namespace

bool matchesPattern(std::string_view text, Pattern pattern) {
  return std::any_of(pattern.begin(), pattern.end(),
                     [&](std::string_view alternative) { return containsIgnoringAsciiCase(text, alternative); });
}

int countFamilyHistory(const Patient& patient, Pattern pattern) {
  return static_cast<int>(std::count_if(patient.ehr.familyCancerHistory.begin(),
                                        patient.ehr.familyCancerHistory.end(),
                                        [&](const std::string& entry) { return matchesPattern(entry, pattern); }));
}

bool hasComorbidity(const Patient& patient, Pattern pattern) { return anyMatches(patient.ehr.comorbidities, pattern); }

bool hasRiskNote(const Patient& patient, Pattern pattern) { return anyMatches(patient.ehr.personalRiskNotes, pattern); }

std::optional<CalculatorInputs> calculatorInputs(std::string_view siteCode, const Patient& patient) {
  const ChartRecord& chart = patient.ehr;
  CalculatorInputs in;
  if (siteCode == "LUNG") {
    in.set("age", InputValue::of(patient.age));
    in.set("bmi", InputValue::of(chart.bmi));
    in.set("packYears", InputValue::of(chart.packYears.value_or(0)));
    in.set("smokingStatus", InputValue::of(chart.smokingStatus.empty() ? "never" : chart.smokingStatus));
    in.set("yearsSinceQuit", InputValue::of(chart.yearsSinceQuit.value_or(0)));
    in.set("educationLevel", InputValue::of(4));
    in.set("race", InputValue::of("white"));
    in.set("chronicBronchitis", InputValue::of(hasComorbidity(patient, {"copd", "bronchitis"})));
    in.set("personalCancerHistory", InputValue::of(hasRiskNote(patient, {"cancer"})));
    in.set("familyLungCancer", InputValue::of(countFamilyHistory(patient, {"lung"}) > 0));
    in.set("copd", InputValue::of(hasComorbidity(patient, {"copd"})));
    return in;
  }
  if (siteCode == "BREAST") {
    if (patient.sex != 'F') return std::nullopt;
    const int breastFamily = countFamilyHistory(patient, {"breast", "ovarian"});
    in.set("age", InputValue::of(patient.age));
    in.set("ageMenarche", InputValue::of(12));
    in.set("ageFirstBirth", InputValue::of(25));
    in.set("hasChildren", InputValue::of(true));
    in.set("firstDegreeRelatives", InputValue::of(breastFamily));
    in.set("biopsies", InputValue::of(hasRiskNote(patient, {"biopsy", "adenoma"}) ? 1 : 0));
    in.set("atypicalHyperplasia", InputValue::of(false));
    in.set("bmi", InputValue::of(chart.bmi));
    in.set("familyBreastCount", InputValue::of(breastFamily));
    return in;
  }
  if (siteCode == "CRC") {
    in.set("age", InputValue::of(patient.age));
    in.set("sex", InputValue::of(sexText(patient.sex)));
    in.set("personalColorectalCancer", InputValue::of(hasRiskNote(patient, {"colonic", "colon", "crc"})));
    in.set("personalEndometrialCancer", InputValue::of(false));
    in.set("fdrColorectalCount", InputValue::of(countFamilyHistory(patient, {"colorectal", "colon"})));
    in.set("fdrEndometrialCount", InputValue::of(countFamilyHistory(patient, {"uterine", "ovarian", "endometrial"})));
    in.set("fdrOtherLynchCount",
           InputValue::of(countFamilyHistory(patient, {"lynch", "gastric", "renal", "sebaceous"})));
    return in;
  }
  if (siteCode == "LIVER") {
    if (!chart.hepaticLabs) return std::nullopt;
    in.set("age", InputValue::of(patient.age));
    in.set("ast", InputValue::of(chart.hepaticLabs->astUPerL));
    in.set("alt", InputValue::of(chart.hepaticLabs->altUPerL));
    in.set("platelets", InputValue::of(chart.hepaticLabs->platelets10e9PerL));
    return in;
  }
  return std::nullopt;
}

HepaticLabs filledHepaticLabs(const ChartRecord& chart, std::uint32_t seed) {
  if (chart.hepaticLabs) return *chart.hepaticLabs;
  const double r = static_cast<double>(seed % 1000) / 1000;
  const bool cirrhotic = anyMatches(chart.comorbidities, {"cirrhosis", "hepatitis"});
  const auto scaled = [r](int m) { return static_cast<int>(r * m); };  // non-negative, so truncation floors
  if (cirrhotic) return {55 + scaled(80), 48 + scaled(60), 90 + scaled(60)};
  return {22 + scaled(25), 20 + scaled(30), 180 + scaled(120)};
}

ChartRecord fillHepaticLabs(const ChartRecord& chart, std::uint32_t seed) {
  ChartRecord copy = chart;
  copy.hepaticLabs = filledHepaticLabs(chart, seed);
  return copy;
}

std::string calculatorRationale(std::string_view calculatorId, std::string_view display) {
  std::string_view opening;
  if (calculatorId == "plcom2012")
    opening = "PLCOm2012 6-year probability informs LDCT counseling intensity alongside USPSTF eligibility. "
              "Current output: ";
  else if (calculatorId == "uspstf_ldct_eligibility")
    opening = "USPSTF Grade B criteria are rule-based (age, pack-years, quit time). ";
  else if (calculatorId == "nci_bcrat")
    opening = "Gail-based 5-year absolute risk supports shared decision for screening intensity. ";
  else if (calculatorId == "premm5")
    opening = "Lynch syndrome testing pathways often use PREMM5 probability thresholds. ";
  else if (calculatorId == "fib4")
    opening = "FIB-4 is used to stratify fibrosis and HCC surveillance in viral hepatitis / cirrhosis cohorts. ";
  else if (calculatorId == "tyrer_cuzick_ibis")
    opening = "Lifetime breast cancer risk models guide supplemental MRI discussions in high-risk programs. ";
  std::string text;
  text.reserve(opening.size() + display.size() + 1);
  text.append(opening).append(display).append(".");
  return text;
}

CalculatorDrilldown runCalculator(const Calculator& calculator, const CalculatorInputs& inputs, TextArena& arena) {
  const CalculatorResult result = calculator.evaluate(inputs);

  InlineList<DrilldownInput, 16> shown;
  for (const InputField& field : calculator.inputsSchema.fields)
    shown.push_back({field.label, arena.store(valueText(inputs.get(field.key), "\u2014"))});

  std::optional<double> score = result.primaryValue;
  if (!score) {
    if (const std::optional<double> risk6y = result.rawNumber("risk6y")) score = roundHalfUp(*risk6y * 1000) / 10;
  }

  CalculatorDrilldown drill;
  drill.calculatorId = calculator.id;
  drill.version = calculator.version;
  drill.lastValidated = calculator.lastValidated;
  drill.licenseRequired = calculator.licenseRequired;
  drill.modelLabel = calculator.label;
  drill.organization = calculator.organization;
  drill.inputs = arena.copy(std::span<const DrilldownInput>(shown.begin(), shown.size()));
  drill.numericScore = score;
  drill.display = arena.store(result.display);
  drill.tierLabel = drill.display;
  if (!result.warnings.empty()) drill.percentileNote = joinWarnings(result, arena);
  drill.rationale = arena.store(calculatorRationale(calculator.id, result.display));
  drill.warnings = arena.copy(std::span<const std::string_view>(result.warnings.begin(), result.warnings.size()));
  return drill;
}

const CalculatorDrilldown* buildDrilldown(const ScreeningSite& site, const Patient& patient, ScreeningStatus status,
                                          std::uint32_t seed, TextArena& arena) {
  if (!isActionable(status)) return nullptr;
  const SiteCalculators* calculators = calculatorsFor(site.code);
  if (!calculators) return nullptr;

  const bool liver = site.code == "LIVER";
  const std::optional<CalculatorInputs> inputs =
      calculatorInputs(site.code, liver ? withFilledLabs(patient, seed) : patient);
  if (!inputs) return nullptr;

  CalculatorDrilldown drill = runCalculator(*calculators->primary, *inputs, arena);
  if (site.code == "LUNG") {
    // Only the eligibility verdict's display is shown, so it is evaluated without a drill-down of its own.
    const std::string ldct = calculators->secondary->evaluate(*inputs).display;
    drill.rationale = arena.concat({drill.rationale, " ", ldct, "."});
    if (ldct.find("Eligible") != std::string::npos)
      drill.tierLabel = arena.concat({drill.tierLabel, " \u00b7 LDCT eligible"});
  } else if (site.code == "BREAST") {
    const CalculatorResult gail = calculators->secondary->evaluate(*inputs);
    drill.percentileNote = arena.concat({"BCRAT: ", gail.display});
  }
  return arena.make(drill);
}

std::optional<std::string_view> riskSummary(std::string_view siteCode, const Patient& patient, std::uint32_t seed,
                                            TextArena& arena) {
  const ChartRecord& chart = patient.ehr;
  if (siteCode == "LUNG") {
    std::string smoking;
    if (chart.smokingStatus == "never") {
      smoking = "never smoker (structured social hx)";
    } else if (chart.smokingStatus == "former") {
      smoking = "former smoker \u00b7 quit ~";
      smoking += chart.yearsSinceQuit ? formatNumber(*chart.yearsSinceQuit) : "?";
      smoking += "y ago";
    } else {
      smoking = "current smoker (structured social hx)";
    }
    if (chart.smokingStatus == "never")
      return arena.concat({"PLCOm2012 N/A (never smoker) \u00b7 USPSTF LDCT not eligible \u00b7 ", smoking});

    const CalculatorInputs inputs = *calculatorInputs("LUNG", patient);
    const CalculatorResult plco = plcom2012.evaluate(inputs);
    const CalculatorResult ldct = uspstfLdctEligibility.evaluate(inputs);
    const std::string percent = formatPercent(plco.rawNumber("risk6y").value_or(0));
    const std::string packYears = formatNumber(chart.packYears.value_or(0));
    if (patient.age < 50)
      return arena.concat({"Below USPSTF 50\u201380 band \u00b7 PLCOm2012 6y ", percent, " \u00b7 ", packYears,
                           " pack-years \u00b7 ", smoking});
    const std::string_view verdict = ldct.tier == RiskTier::eligible ? "LDCT eligible" : "LDCT not eligible";
    return arena.concat({"PLCOm2012 6y ", percent, " \u00b7 ", verdict, " \u00b7 ", packYears, " pack-years \u00b7 ",
                         smoking});
  }
  if (siteCode == "BREAST") {
    const std::optional<CalculatorInputs> inputs = calculatorInputs("BREAST", patient);
    if (!inputs) return std::nullopt;
    const CalculatorResult tc = tyrerCuzickIbis.evaluate(*inputs);
    const CalculatorResult gail = nciBcrat.evaluate(*inputs);
    const std::optional<double> risk5y = gail.rawNumber("risk5y");
    const std::string gailFigure = risk5y ? formatPercent(*risk5y) : "\u2014";
    const std::string_view familyNote =
        countFamilyHistory(patient, {"breast"}) > 0 ? " \u00b7 FH breast CA documented" : "";
    return arena.concat({"USPSTF biennial screening window \u00b7 TC lifetime ~",
                         formatFixed(tc.primaryValue.value_or(0), 1), "% \u00b7 BCRAT 5y ", gailFigure, familyNote});
  }
  if (siteCode == "CRC") {
    const CalculatorResult premm = premm5.evaluate(*calculatorInputs("CRC", patient));
    const std::string_view familyNote =
        countFamilyHistory(patient, {"colorectal", "lynch", "uterine", "ovarian"}) > 0
            ? " \u00b7 elevated FH warrants genetics review per policy"
            : "";
    return arena.concat({"FIT / colonoscopy continuum per ACS/NCCN \u00b7 PREMM5 ",
                         formatPercent(premm.rawNumber("mutationProbability").value_or(0)), familyNote});
  }
  if (siteCode == "LIVER") {
    const std::optional<CalculatorInputs> inputs = calculatorInputs("LIVER", withFilledLabs(patient, seed));
    if (!inputs) return std::nullopt;
    const CalculatorResult result = fib4.evaluate(*inputs);
    return arena.concat({"FIB-4 ", formatFixed(result.rawNumber("fib4").value_or(0), 2),
                         " \u00b7 HCV RNA / cirrhosis surveillance where indicated"});
  }
  return std::nullopt;
}

}  // namespace tavrin
