/*
 * Checks the built-in value sets against the list of URLs the measures read, against the JSON
 * bundle on disk, and with sets left out. measureValueSetUrls() is the yardstick in each test, and
 * its order matters to the last one, which expects gaps to be reported in that order.
 */
#include "tavrin/measures/default_value_sets.h"

#include <gtest/gtest.h>

#include "tavrin/measures/evaluate_measure.h"
#include "tavrin/measures/value_set_json.h"

namespace tavrin::measures {
namespace {

TEST(DefaultValueSets, HoldEverySetTheMeasuresReadAndNoCpt) {
  const ValueSetIndex& sets = defaultValueSets();
  EXPECT_TRUE(missingValueSets(sets).empty());
  // With nothing missing, an equal count also rules out a set the list does not name.
  EXPECT_EQ(sets.size(), measureValueSetUrls().size());
  for (std::string_view url : measureValueSetUrls())
    for (const ValueSetCode& c : sets.find(url)->codes) EXPECT_NE(c.system, "http://www.ama-assn.org/go/cpt") << url;
  // A code of the mammography set, as the packages publish it.
  EXPECT_TRUE(sets.contains("http://cts.nlm.nih.gov/fhir/ValueSet/2.16.840.1.113883.3.464.1003.108.12.1018",
                            "http://loinc.org", "24606-6"));
}

TEST(DefaultValueSets, EmbeddedTablesMatchTheShippedBundle) {
  ValueSetIndex fromFile;
  ASSERT_EQ(readValueSetFile(TAVRIN_DEFAULT_VALUESETS_JSON, fromFile), "");
  const ValueSetIndex& embedded = defaultValueSets();
  ASSERT_EQ(fromFile.size(), embedded.size());
  for (std::string_view url : measureValueSetUrls()) {
    const ValueSet* a = fromFile.find(url);
    const ValueSet* b = embedded.find(url);
    ASSERT_TRUE(a && b) << url;
    // ASSERT rather than EXPECT: the loop below reads both code lists at the same index, so it
    // must not start when their lengths differ.
    ASSERT_EQ(a->codes.size(), b->codes.size()) << url;
    for (std::size_t i = 0; i < a->codes.size(); ++i) {
      EXPECT_EQ(a->codes[i].system, b->codes[i].system);
      EXPECT_EQ(a->codes[i].code, b->codes[i].code);
      EXPECT_EQ(a->codes[i].display, b->codes[i].display);
    }
  }
}

TEST(DefaultValueSets, MissingSetsAreNamed) {
  ValueSetIndex partial;
  // Adding just the first URL's set leaves the second URL at the head of the missing list.
  partial.add(*defaultValueSets().find(measureValueSetUrls()[0]));
  const std::vector<std::string_view> missing = missingValueSets(partial);
  EXPECT_EQ(missing.size(), measureValueSetUrls().size() - 1);
  EXPECT_EQ(missing.front(), measureValueSetUrls()[1]);
}

}  // namespace
}  // namespace tavrin::measures
