// The measures' populations kept on a held panel: each patient's groups as
// reported, and the periods kept, the latest asked for first.
#include <gtest/gtest.h>

#include "tavrin/imported/population_members.h"

namespace tavrin::imported {
namespace {

using measures::MeasureId;
using measures::MeasurePeriod;

std::shared_ptr<const PopulationMembers> membersOfPatients(std::size_t patients) {
  imported::MeasureRun run;
  run.results.resize(patients);
  return std::make_shared<const PopulationMembers>(run);
}

measures::MeasureResult resultOf(bool initialPopulation, bool denominator, bool exclusion, bool numerator) {
  measures::MeasureResult r;
  r.initialPopulation = initialPopulation;
  r.denominator = denominator;
  r.denominatorExclusion = exclusion;
  r.numerator = numerator;
  return r;
}

TEST(PopulationMembers, EachPatientsGroupsAsReported) {
  imported::MeasureRun run;
  run.results = {resultOf(true, true, true, true), resultOf(true, false, false, true),
                 resultOf(true, true, false, true), resultOf(false, true, false, true)};
  for (const measures::MeasureResult& r : run.results) run.counts.add(imported::reported(r));
  const PopulationMembers members(run);
  EXPECT_EQ(members.counts.numerator, 1);
  // An excluded patient is in no numerator, one outside the denominator in
  // neither it nor the numerator.
  const std::vector<std::vector<bool>> expected = {
      {true, true, true, false}, {true, false, false, false}, {true, true, false, true}, {false, false, false, false}};
  for (std::uint32_t patient = 0; patient < expected.size(); ++patient)
    for (std::size_t g = 0; g < populationGroupNames.size(); ++g)
      EXPECT_EQ(members.holds(patient, *populationGroupFromName(populationGroupNames[g])), expected[patient][g])
          << patient << " " << populationGroupNames[g];
  EXPECT_FALSE(members.holds(4, PopulationGroup::initialPopulation));
  EXPECT_FALSE(populationGroupFromName("exclusion"));
}

TEST(PopulationMemberCache, KeepsTheLatestPeriodsAndRunsAMeasureOnce) {
  PopulationMemberCache cache;
  const auto year = [](int y) { return MeasurePeriod::calendarYear(y); };
  for (int y = 2001; y <= 2008; ++y) cache.keep(MeasureId::breast, year(y), membersOfPatients(y - 2000));
  EXPECT_EQ(cache.find(MeasureId::breast, year(2001))->groups.size(), 1u);  // now the latest
  EXPECT_EQ(cache.find(MeasureId::lung, year(2001)), nullptr);
  cache.keep(MeasureId::lung, year(2009), membersOfPatients(9));
  EXPECT_EQ(cache.find(MeasureId::breast, year(2002)), nullptr);  // the earliest asked for went
  for (int y : {2001, 2003, 2008}) EXPECT_EQ(cache.find(MeasureId::breast, year(y))->groups.size(), y - 2000u) << y;
  EXPECT_EQ(cache.find(MeasureId::lung, year(2009))->groups.size(), 9u);
  // Another measure of a kept period keeps every one of the period's.
  cache.keep(MeasureId::cervical, year(2001), membersOfPatients(11));
  EXPECT_EQ(cache.find(MeasureId::breast, year(2001))->groups.size(), 1u);

  record::RecordPanel panel;
  panel.patients.resize(3);
  const measures::ValueSetIndex noSets;
  const MeasurePeriod spring{year(2026).firstDay, year(2026).firstDay + 90};
  const auto first = cache.members(MeasureId::colorectal, spring, panel, noSets);
  EXPECT_EQ(first->groups.size(), 3u);
  EXPECT_EQ(cache.members(MeasureId::colorectal, spring, panel, noSets), first);
  EXPECT_NE(cache.members(MeasureId::colorectal, year(2026), panel, noSets), first);
}

}  // namespace
}  // namespace tavrin::imported
