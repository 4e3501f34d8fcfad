/*
 * Turns the arguments of a work-queue choice into the rows it takes. chooseRows checks the
 * arguments one after another and returns at the first bad one; then imported::chosenRows picks by
 * text, status and site, and the list is narrowed by outreach step and by population before it is
 * sorted. The result points at the panel's rows instead of copying them, so the panel must outlive
 * it.
 */
#include "panels/panel_row_choice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "panels/imported_row_sort.h"
#include "panels/library_panel.h"
#include "panels/panel_arguments.h"
#include "panels/panel_measures_json.h"
#include "tavrin/imported/row_choice.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/registry/screening_status.h"
#include "tavrin/worklist/status_choice.h"
#include "tavrin/worklist/step_choices.h"

namespace tavrin::desktop {
namespace {

struct PopulationChoice {
  measures::MeasureId measure;
  PopulationGroup group;
  measures::MeasurePeriod period;
};

// The population argument, nothing when it is left out (or null); false with
// `error` set when it is not one.
bool populationArgument(const nlohmann::json& args, std::int32_t asOf, std::optional<PopulationChoice>& into,
                        BridgeError& error) {
  const auto it = args.find("population");
  // True with `into` still empty means no population was asked for, which is no error.
  if (it == args.end() || it->is_null()) return true;
  if (!it->is_object()) {
    error = {ErrorCode::badArgument, "population", "population must be {measure, group, period?}"};
    return false;
  }
  const std::optional<std::string> measureName = textArgument(*it, "measure");
  const std::optional<measures::MeasureId> measure =
      measureName ? measures::measureFromName(*measureName) : std::nullopt;
  if (!measure) {
    error = {ErrorCode::badArgument, "population",
             "the population's measure must be one of breast, colorectal, cervical, lung"};
    return false;
  }
  const std::optional<std::string> groupName = textArgument(*it, "group");
  const std::optional<PopulationGroup> group = groupName ? populationGroupFromName(*groupName) : std::nullopt;
  if (!group) {
    error = {ErrorCode::badArgument, "population",
             "the population's group must be one of initialPopulation, denominator, denominatorExclusion, numerator"};
    return false;
  }
  // periodArgument reads the period from the population object, not from the outer arguments, and
  // sets `error` itself when it refuses.
  const std::optional<measures::MeasurePeriod> period = periodArgument(*it, asOf, error);
  if (!period) return false;
  into = PopulationChoice{*measure, *group, *period};
  return true;
}

}  // namespace

ChosenRows chooseRows(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps) {
  ChosenRows chosen;
  std::string q, sortText;
  // The chain stops at the first refusal, so `error` tells of the earliest bad argument in this
  // order.
  if (!optionalText(args, "q", "", q, chosen.error) ||
      !optionalText(args, "status", "actionable", chosen.status, chosen.error) ||
      !optionalText(args, "site", "all", chosen.site, chosen.error) ||
      !optionalText(args, "sort", "", sortText, chosen.error))
    return chosen;
  if (!isStatusChoice(chosen.status)) {
    chosen.error = {ErrorCode::badArgument, "status", std::string(statusChoiceRefusal)};
    return chosen;
  }
  const bool byStep = isStepChoice(chosen.status);
  // An unreadable log refuses only the choices that rest on steps; "all", for one, goes on without
  // it.
  if (byStep && !steps.unreadable.empty()) {
    chosen.error = {ErrorCode::unavailable, "", "the outreach log is unavailable: " + steps.unreadable};
    return chosen;
  }
  if (chosen.site != "all" && !imported::measureOfSiteCode(chosen.site)) {
    chosen.error = {ErrorCode::badArgument, "site", "site must be all or one of BREAST, CRC, CERVICAL, LUNG"};
    return chosen;
  }
  const std::optional<RowSort> sort = importedRowSort(sortText, chosen.error);
  if (!sort) return chosen;
  std::optional<PopulationChoice> population;
  if (!populationArgument(args, panel.asOf, population, chosen.error)) return chosen;

  const std::string needle = normalizeSearchText(q);
  // The narrowing below changes this copy alone: chosen.site stays "all" and is reported as the
  // caller gave it.
  imported::RowChoice choice{needle, chosen.status, chosen.site};
  // Only the measure's own rows can be in its population.
  if (population && chosen.site == "all") choice.site = imported::measureSiteCode(population->measure);
  chosen.rows = imported::chosenRows(panel.record(), panel.rows, choice, &*panel.search);
  // chosenRows is not given the steps, so a choice such as "deferred" is settled here, from each
  // row's status and its handling in the log.
  if (byStep)
    std::erase_if(chosen.rows, [&](const measures::GapRow* row) {
      return !statusChoiceTakes(chosen.status, row->status, panelRowHandling(panel, *row, steps.steps).handling);
    });
  if (population) {
    const std::shared_ptr<const PopulationMembers> members =
        panel.populationMembers(population->measure, population->period);
    // The measure is tested as well as the patient, because one patient can have rows for several
    // measures. Site CRC with a breast population therefore gives an empty list, not an error.
    std::erase_if(chosen.rows, [&](const measures::GapRow* row) {
      return row->measure != population->measure || !members->holds(row->patientIndex, population->group);
    });
  }
  sortImportedRows(chosen.rows, *sort, panel, steps.steps);
  return chosen;
}

}  // namespace tavrin::desktop
