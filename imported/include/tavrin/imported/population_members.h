#pragma once
// Which patients of an imported panel each population of a measure holds for
// a period, as panel_measures counts them, kept on the held panel so that a
// work queue filtered to a population asks for no second run of the measure
// on every keystroke of its search.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrin/imported/measure_report.h"
#include "tavrin/measures/measure_result.h"
#include "tavrin/measures/value_sets.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::imported {

enum class PopulationGroup : std::uint8_t { initialPopulation, denominator, denominatorExclusion, numerator };

// The groups by the names panel_measures answers them under, in the order above.
inline constexpr std::array<std::string_view, 4> populationGroupNames{"initialPopulation", "denominator",
                                                                      "denominatorExclusion", "numerator"};
std::optional<PopulationGroup> populationGroupFromName(std::string_view name);

// One measure's run for one period, patient by patient.
struct PopulationMembers {
  PopulationCounts counts;
  std::vector<std::uint8_t> groups;  // each patient's groups as reported, a bit each, in the panel's order

  explicit PopulationMembers(const MeasureRun& run);
  bool holds(std::uint32_t patient, PopulationGroup group) const;
};

// The members of the periods asked for last, each measure's once run; safe
// to use from any thread. A period asked for again becomes the latest; the
// earliest goes when more than `periodsKept` are kept.
class PopulationMemberCache {
 public:
  static constexpr std::size_t periodsKept = 8;

  // The kept members of the measure for the period, or null.
  std::shared_ptr<const PopulationMembers> find(measures::MeasureId measure, const measures::MeasurePeriod& period);
  void keep(measures::MeasureId measure, const measures::MeasurePeriod& period,
            std::shared_ptr<const PopulationMembers> members);
  // The kept members, or those of a run of the measure over `panel`, then kept.
  std::shared_ptr<const PopulationMembers> members(measures::MeasureId measure, const measures::MeasurePeriod& period,
                                                   const record::RecordPanel& panel,
                                                   const measures::ValueSetIndex& valueSets);

 private:
  struct Period {
    measures::MeasurePeriod period;
    std::array<std::shared_ptr<const PopulationMembers>, std::size(measures::allMeasures)> measures;
  };
  std::mutex mutex_;
  std::vector<Period> periods_;  // the latest first
};

}  // namespace tavrin::imported
