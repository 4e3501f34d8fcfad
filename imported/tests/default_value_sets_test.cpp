#include "tavrin/measures/default_value_sets.h"
#include "tavrin/measures/read_codings.h"

#include <gtest/gtest.h>

#include "tavrin/imported/value_set_json.h"
#include "tavrin/measures/evaluate_measure.h"

namespace tavrin::measures {
namespace {

TEST(DefaultValueSets, HoldEverySetTheMeasuresReadAndNoCpt) {
  const ValueSetIndex& sets = defaultValueSets();
  EXPECT_TRUE(missingValueSets(sets).empty());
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
  partial.add(*defaultValueSets().find(measureValueSetUrls()[0]));
  const std::vector<std::string_view> missing = missingValueSets(partial);
  EXPECT_EQ(missing.size(), measureValueSetUrls().size() - 1);
  EXPECT_EQ(missing.front(), measureValueSetUrls()[1]);
}

// What a panel loaded for the measures keeps: the value sets' codes, the
// codes the logic names itself, and nothing of a routine visit's vital signs.
TEST(DefaultValueSets, ReadCodingsCoverEveryCodeTheMeasuresRead) {
  const ReadCodings read(defaultValueSets());
  struct Case {
    std::string_view system, code;
    bool read;
  };
  const Case cases[] = {
      {"http://loinc.org", "24606-6", true},                  // a mammogram, from its value set
      {"http://snomed.info/sct", "866149003", true},          // an annual visit
      {"http://loinc.org", "45755-6", true},                  // hospice assessment, named by the logic
      {"http://loinc.org", "72166-2", true},                  // smoking status
      {"http://snomed.info/sct", "401201003", true},          // pack-years
      {"http://snomed.info/sct", "16334891000119106", true},  // low-dose CT
      {"http://loinc.org", "1920-8", true},                   // AST for FIB-4
      {"http://loinc.org", "8867-4", false},                  // heart rate
      {"http://snomed.info/sct", "185349003", false},         // a check-up visit
      {"http://www.ama-assn.org/go/cpt", "77067", false},     // CPT: only from the user's value sets
  };
  for (const Case& c : cases) EXPECT_EQ(read.contains(c.system, c.code), c.read) << c.code;
  ValueSetIndex withCpt = defaultValueSets();
  ValueSet first = *withCpt.find(measureValueSetUrls()[0]);
  first.codes.push_back({"http://www.ama-assn.org/go/cpt", "77067", ""});
  withCpt.add(first);
  EXPECT_TRUE(ReadCodings(withCpt).contains("http://www.ama-assn.org/go/cpt", "77067"));
}

}  // namespace
}  // namespace tavrin::measures
