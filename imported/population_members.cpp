/*
 * Turns the results of a measure run into one byte of group flags per patient and keeps such bytes
 * for the periods asked for most recently. A caller goes through members, which tries find, runs
 * the measure on a miss and stores the outcome with keep. The list of periods is the shared state:
 * find and keep both lock it and move the period they touch to the front, so the back is the one
 * to drop. Results are handed out as shared pointers to const, so a reader's copy outlives its
 * removal from the cache.
 */
#include "tavrin/imported/population_members.h"

#include <algorithm>

namespace tavrin::imported {
namespace {

// The group's enum value is its bit position: value 2 gives 1 << 2 = 4. A byte has room for values
// 0 to 7.
std::uint8_t bit(PopulationGroup group) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(group)); }

bool samePeriod(const measures::MeasurePeriod& a, const measures::MeasurePeriod& b) {
  return a.firstDay == b.firstDay && a.lastDay == b.lastDay;
}

}  // namespace

// The index in populationGroupNames is cast straight to the enum, so the names must stand in the
// order of the enum values.
std::optional<PopulationGroup> populationGroupFromName(std::string_view name) {
  for (std::size_t i = 0; i < populationGroupNames.size(); ++i)
    if (populationGroupNames[i] == name) return static_cast<PopulationGroup>(i);
  return std::nullopt;
}

PopulationMembers::PopulationMembers(const MeasureRun& run) : counts(run.counts) {
  groups.reserve(run.results.size());
  for (const measures::MeasureResult& result : run.results) {
    // The flags come from reported, not from the raw result, so they agree with what is counted
    // for the run.
    const Populations p = reported(result);
    groups.push_back(static_cast<std::uint8_t>((p.initialPopulation ? bit(PopulationGroup::initialPopulation) : 0) |
                                               (p.denominator ? bit(PopulationGroup::denominator) : 0) |
                                               (p.exclusion ? bit(PopulationGroup::denominatorExclusion) : 0) |
                                               (p.numerator ? bit(PopulationGroup::numerator) : 0)));
  }
}

// A patient index past the end of the run is in no group.
bool PopulationMembers::holds(std::uint32_t patient, PopulationGroup group) const {
  return patient < groups.size() && (groups[patient] & bit(group)) != 0;
}

std::shared_ptr<const PopulationMembers> PopulationMemberCache::find(measures::MeasureId measure,
                                                                     const measures::MeasurePeriod& period) {
  const std::lock_guard lock(mutex_);
  const auto it =
      std::find_if(periods_.begin(), periods_.end(), [&](const Period& p) { return samePeriod(p.period, period); });
  if (it == periods_.end()) return nullptr;
  // With periods A, B, C and C found, the order becomes C, A, B. The others keep their relative
  // order.
  std::rotate(periods_.begin(), it, it + 1);
  // Null when the period is held but this measure has not been run for it; the period has moved to
  // the front all the same.
  return periods_.front().measures[static_cast<std::size_t>(measure)];
}

void PopulationMemberCache::keep(measures::MeasureId measure, const measures::MeasurePeriod& period,
                                 std::shared_ptr<const PopulationMembers> members) {
  const std::lock_guard lock(mutex_);
  auto it =
      std::find_if(periods_.begin(), periods_.end(), [&](const Period& p) { return samePeriod(p.period, period); });
  if (it == periods_.end()) {
    periods_.insert(periods_.begin(), Period{period, {}});
    // The new period is already at the front, so the one dropped is the period unused for longest,
    // with all its measures.
    if (periods_.size() > periodsKept) periods_.pop_back();
  } else {
    std::rotate(periods_.begin(), it, it + 1);
  }
  periods_.front().measures[static_cast<std::size_t>(measure)] = std::move(members);
}

// The key is measure and period only, so one cache must serve one panel with one collection of
// value sets. Two threads that miss together both run the measure, and the later keep replaces the
// earlier result.
std::shared_ptr<const PopulationMembers> PopulationMemberCache::members(measures::MeasureId measure,
                                                                        const measures::MeasurePeriod& period,
                                                                        const record::RecordPanel& panel,
                                                                        const measures::ValueSetIndex& valueSets) {
  if (auto kept = find(measure, period)) return kept;
  // Run without the lock: another thread may ask for another period meanwhile.
  auto made = std::make_shared<const PopulationMembers>(runMeasure(measure, panel, valueSets, period));
  keep(measure, period, made);
  return made;
}

}  // namespace tavrin::imported
