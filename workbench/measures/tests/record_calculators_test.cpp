/*
 * Checks how calculators are filled from a patient record on a given as-of day. Each test builds a
 * patient, lets recordCalculations pick and convert the inputs, and reads the returned list by
 * position: index 0 takes age, AST, ALT and platelets, index 1 is the lung entry. A calculation
 * either carries a result or names the inputs it lacks, and the tests look at both outcomes. The
 * fixed positions mean that reordering the calculators breaks these tests even when the numbers
 * stay right.
 */
#include "tavrin/measures/record_calculators.h"

#include <gtest/gtest.h>

#include "record_builder.h"
#include "tavrin/risk/calculator.h"

namespace tavrin::measures {
namespace {

using namespace fixture;

// The unit string is passed twice, on either side of the UCUM system, so the text and the coded
// form of the unit agree.
Fact labValue(const char* code, const char* when, double value, const char* unit) {
  Fact f = lab(code, at(when));
  f.valueQuantity = record::Quantity{value, unit, "http://unitsofmeasure.org", unit};
  return f;
}

TEST(RecordCalculators, Fib4FromTheLatestLabsInTheirUnits) {
  // The as-of day is the 60th birthday itself, so an age that counted the birthday a day late
  // would give 59 and a different score.
  PatientRecord p = person("1966-03-01");  // 60 on the as-of day
  // Of the three AST values, 99 is superseded and 500 lies after the as-of day, which leaves 40.
  // The platelet count of 200000 per microlitre has to arrive as 200, the scale the calculator is
  // given below.
  p.facts = {labValue("1920-8", "2025-01-01", 99, "U/L"), labValue("1920-8", "2026-01-01", 40, "U/L"),
             labValue("1742-6", "2026-01-01", 25, "U/L"), labValue("777-3", "2026-01-01", 200000, "/uL"),
             labValue("1920-8", "2026-04-01", 500, "U/L")};  // after the as-of day
  const std::vector<RecordCalculation> calcs = recordCalculations(p, day("2026-03-01"));
  ASSERT_EQ(calcs.size(), 6u);
  for (std::size_t i = 0; i < calcs.size(); ++i) EXPECT_EQ(calcs[i].runsOnRecord, i < 2) << calcs[i].name;
  for (std::size_t i = 2; i < calcs.size(); ++i) {
    EXPECT_TRUE(calcs[i].result.empty()) << calcs[i].name;
    EXPECT_FALSE(calcs[i].missing.empty()) << calcs[i].name;
  }
  EXPECT_EQ(calcs[2].name, plcom2012.label);
  const RecordCalculation& f = calcs[0];
  EXPECT_TRUE(f.missing.empty());
  const std::string expected = fib4.evaluate([] {
                                     CalculatorInputs in;
                                     in.set("age", InputValue::of(60));
                                     in.set("ast", InputValue::of(40.0));
                                     in.set("alt", InputValue::of(25.0));
                                     in.set("platelets", InputValue::of(200.0));
                                     return in;
                                   }())
                                   .display;
  EXPECT_EQ(f.result, expected);
  EXPECT_EQ(f.inputs.size(), 4u);
}

TEST(RecordCalculators, MissingInputsAreNamed) {
  PatientRecord p = person("");
  // AST is usable and so goes unnamed. The platelet count exists, but g/dL cannot be turned into a
  // count, so it is listed as missing together with the unit found.
  p.facts = {labValue("1920-8", "2026-01-01", 40, "U/L"), labValue("777-3", "2026-01-01", 2, "g/dL")};
  const std::vector<RecordCalculation> calcs = recordCalculations(p, day("2026-03-01"));
  const RecordCalculation& f = calcs[0];
  EXPECT_TRUE(f.result.empty());
  ASSERT_EQ(f.missing.size(), 3u);
  EXPECT_EQ(f.missing[0], "birth date");
  EXPECT_EQ(f.missing[1], "ALT");
  EXPECT_EQ(f.missing[2], "platelet count in a known unit (recorded in g/dL)");
  const RecordCalculation& lung = calcs[1];
  EXPECT_TRUE(lung.result.empty());
  ASSERT_EQ(lung.missing.size(), 1u);
  EXPECT_EQ(lung.missing[0], "birth date");
}

}  // namespace
}  // namespace tavrin::measures
