/*
 * Turns a patient's chart into what a row shows of its site's calculators. A site code leads to a
 * registry record, whose chart reader produces keyed inputs; the primary calculator evaluates
 * them, and the result becomes a drill-down or a one-line summary. Both of those paths first pass
 * through withSiteChart, so they see the same seed-filled liver labs for the same seed. Results
 * are built in locals, so texts and lists that outlive a call are moved into the caller's arena.
 */
#include "tavrin/risk/chart_calculators.h"

#include <algorithm>

#include "tavrin/base/ascii_case.h"

namespace tavrin {
namespace {

// A template so that one test serves different list types; an empty list matches nothing.
template <typename List>
bool anyMatches(const List& entries, Pattern pattern) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](std::string_view entry) { return matchesPattern(entry, pattern); });
}

// Hands `use` the patient as the site's drill-down and summary read it: the patient
// itself, or a copy whose chart has its liver labs filled from the seed.
template <typename Use>
auto withSiteChart(const SiteCalculators& site, const Patient& patient, std::uint32_t seed, Use use) {
  if (!site.fillsHepaticLabs) return use(patient);
  // Every field but the chart as it is, and the chart copied once. The binding
  // stops compiling when Patient gains a field, so none can be left behind.
  const auto& [id, givenName, familyName, mrn, birthDate, age, sex, pcpName, ehr] = patient;
  // The values are positional and must keep Patient's declaration order. The temporary dies when
  // this statement ends, so what `use` returns must not view its texts; the liver inputs hold
  // numbers only.
  return use(Patient{id, givenName, familyName, mrn, birthDate, age, sex, pcpName, fillHepaticLabs(ehr, seed)});
}

// The two parts are joined without a separator, so a non-empty opening has to end in a space.
std::string rationaleText(std::string_view opening, std::string_view display) {
  std::string text;
  text.reserve(opening.size() + display.size() + 1);
  text.append(opening).append(display).append(".");
  return text;
}

std::string_view joinWarnings(const CalculatorResult& result, TextArena& arena) {
  std::string joined;
  for (std::size_t i = 0; i < result.warnings.size(); ++i) {
    // A space goes before every warning but the first: "A." and "B." give "A. B.".
    if (i) joined += ' ';
    joined.append(result.warnings[i]);
  }
  return arena.store(joined);
}

}  // namespace

// An empty pattern matches nothing. Alternatives are found inside words too, so "colon" matches
// "Colonic".
bool matchesPattern(std::string_view text, Pattern pattern) {
  return std::any_of(pattern.begin(), pattern.end(),
                     [&](std::string_view alternative) { return containsIgnoringAsciiCase(text, alternative); });
}

// Counts chart entries, not alternatives: an entry that contains both "colorectal" and "colon"
// adds 1.
int countFamilyHistory(const Patient& patient, Pattern pattern) {
  return static_cast<int>(std::count_if(patient.ehr.familyCancerHistory.begin(), patient.ehr.familyCancerHistory.end(),
                                        [&](const std::string& entry) { return matchesPattern(entry, pattern); }));
}

bool hasComorbidity(const Patient& patient, Pattern pattern) { return anyMatches(patient.ehr.comorbidities, pattern); }

bool hasRiskNote(const Patient& patient, Pattern pattern) { return anyMatches(patient.ehr.personalRiskNotes, pattern); }

// Reads the chart as it stands, without the seed fill, so LIVER gives nothing here when the chart
// has no labs, although buildDrilldown would still produce a result.
std::optional<CalculatorInputs> calculatorInputs(std::string_view siteCode, const Patient& patient) {
  const SiteCalculators* site = calculatorsFor(siteCode);
  if (!site) return std::nullopt;
  return site->chartInputs(patient);
}

// Any of the registry's calculators, primary or secondary, is found by its id; another id has no opening.
std::string calculatorRationale(std::string_view calculatorId, std::string_view display) {
  for (const SiteCalculators& site : calculatorRegistry)
    for (const Calculator* calculator : {site.primary, site.secondary})
      if (calculator && calculator->id == calculatorId) return rationaleText(calculator->rationaleOpening, display);
  return rationaleText({}, display);
}

CalculatorDrilldown runCalculator(const Calculator& calculator, const CalculatorInputs& inputs, TextArena& arena) {
  const CalculatorResult result = calculator.evaluate(inputs);

  // Rows follow the schema's order, not the order in which inputs were set, and a missing input
  // shows as a dash. The list has room for 16 fields.
  InlineList<DrilldownInput, 16> shown;
  for (const InputField& field : calculator.inputsSchema.fields)
    shown.push_back({field.label, arena.store(valueText(inputs.get(field.key), "\u2014"))});

  std::optional<double> score = result.primaryValue;
  if (!score) {
    // A model without a primary value may still report risk6y as a fraction, which becomes a
    // percentage with one decimal: 0.0151 gives 15.1, rounds to 15 and yields 1.5. With neither
    // figure the score stays empty.
    if (const std::optional<double> risk6y = result.rawNumber("risk6y")) score = roundHalfUp(*risk6y * 1000) / 10;
  }

  CalculatorDrilldown drill;
  drill.calculatorId = calculator.id;
  drill.version = calculator.version;
  drill.lastValidated = calculator.lastValidated;
  drill.licenseRequired = calculator.licenseRequired;
  drill.modelLabel = calculator.label;
  drill.organization = calculator.organization;
  // `shown` and `result` end with this function, so the spans and the display text must point at
  // arena copies.
  drill.inputs = arena.copy(std::span<const DrilldownInput>(shown.begin(), shown.size()));
  drill.numericScore = score;
  drill.display = arena.store(result.display);
  drill.tierLabel = drill.display;
  if (!result.warnings.empty()) drill.percentileNote = joinWarnings(result, arena);
  drill.rationale = arena.store(rationaleText(calculator.rationaleOpening, result.display));
  drill.warnings = arena.copy(std::span<const std::string_view>(result.warnings.begin(), result.warnings.size()));
  return drill;
}

const CalculatorDrilldown* buildDrilldown(const ScreeningSite& site, const Patient& patient, ScreeningStatus status,
                                          std::uint32_t seed, TextArena& arena) {
  // The status is tested before any chart is read or copied, so a row that is not actionable costs
  // no calculation.
  if (!isActionable(status)) return nullptr;
  const SiteCalculators* calculators = calculatorsFor(site.code);
  if (!calculators) return nullptr;
  const std::optional<CalculatorInputs> inputs =
      withSiteChart(*calculators, patient, seed, [&](const Patient& p) { return calculators->chartInputs(p); });
  if (!inputs) return nullptr;

  CalculatorDrilldown drill = runCalculator(*calculators->primary, *inputs, arena);
  // The site's changes are made while the drill-down is still a local; after arena.make callers
  // see it as const.
  if (calculators->refineDrilldown) calculators->refineDrilldown(drill, *inputs, arena);
  return arena.make(drill);
}

// Unlike buildDrilldown this does not look at the row's status. Nothing comes back for an unknown
// site or when the site's own summary gives nothing.
std::optional<std::string_view> riskSummary(std::string_view siteCode, const Patient& patient, std::uint32_t seed,
                                            TextArena& arena) {
  const SiteCalculators* calculators = calculatorsFor(siteCode);
  if (!calculators) return std::nullopt;
  return withSiteChart(*calculators, patient, seed, [&](const Patient& p) { return calculators->summary(p, arena); });
}

}  // namespace tavrin
