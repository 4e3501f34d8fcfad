/*
 * Checks that value sets are read from JSON text and files, that bad input is reported with its
 * place and adds nothing, and that the index replaces and looks up sets as expected. The JSON
 * cases go through readValueSetsJson under the source name "sets.json", which therefore starts
 * each expected error. An empty returned text means success.
 */
#include "tavrin/imported/value_set_json.h"

#include <gtest/gtest.h>

namespace tavrin::measures {
namespace {

// Three entries: a resource to pass over, a set with both an expansion and a compose, and a set
// with only a compose that includes 1, 2 and 3 and excludes 2.
constexpr std::string_view bundle = R"({
  "resourceType": "Bundle", "type": "collection",
  "entry": [
    {"resource": {"resourceType": "Library", "id": "not-a-value-set"}},
    {"resource": {"resourceType": "ValueSet", "url": "http://example.org/vs/expanded", "name": "Expanded",
      "expansion": {"contains": [
        {"system": "http://loinc.org", "code": "1-1", "display": "One"},
        {"abstract": true, "display": "A heading", "contains": [
          {"system": "http://snomed.info/sct", "code": "22", "display": "Nested"}
        ]}
      ]},
      "compose": {"include": [{"system": "http://loinc.org", "concept": [{"code": "ignored"}]}]}}},
    {"resource": {"resourceType": "ValueSet", "url": "http://example.org/vs/composed", "name": "Composed",
      "compose": {
        "include": [{"system": "http://snomed.info/sct", "concept": [{"code": "1"}, {"code": "2"}, {"code": "3"}]}],
        "exclude": [{"system": "http://snomed.info/sct", "concept": [{"code": "2"}]}]}}}
  ]})";

TEST(ValueSetJson, ReadsExpansionsNestedEntriesAndComposedConcepts) {
  ValueSetIndex index;
  EXPECT_EQ(readValueSetsJson(bundle, "sets.json", index), "");
  // The Library entry is skipped without an error, which leaves two of the three.
  EXPECT_EQ(index.size(), 2u);
  EXPECT_TRUE(index.contains("http://example.org/vs/expanded", "http://loinc.org", "1-1"));
  EXPECT_TRUE(index.contains("http://example.org/vs/expanded", "http://snomed.info/sct", "22"));
  EXPECT_FALSE(index.contains("http://example.org/vs/expanded", "http://loinc.org", "ignored"));  // expansion wins
  // The codes are 1-1 and the nested 22. The abstract heading is not counted, though its children
  // are.
  EXPECT_EQ(index.find("http://example.org/vs/expanded")->codes.size(), 2u);
  EXPECT_TRUE(index.contains("http://example.org/vs/composed", "http://snomed.info/sct", "1"));
  // Removed by the exclude list, while its neighbours 1 and 3 stay.
  EXPECT_FALSE(index.contains("http://example.org/vs/composed", "http://snomed.info/sct", "2"));
  EXPECT_TRUE(index.contains("http://example.org/vs/composed", "http://snomed.info/sct", "3"));
  // Code 3 is in the set, but under SNOMED CT.
  EXPECT_FALSE(index.contains("http://example.org/vs/composed", "http://loinc.org", "3"));  // system matters
}

// Each case breaks one rule, running from the whole text down to single members, and the expected
// path names the exact element at fault.
TEST(ValueSetJson, BadInputAddsNothingAndSaysWhereAndWhat) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The last case puts a good set before a bad one: the good one has been read when the second
  // fails, and still must not reach the index.
  const Case cases[] = {
      {"{\"resourceType\": \"Bundle\", \"entry\": [", "sets.json: not valid JSON"},
      {"[1, 2]", "sets.json: not a JSON object"},
      {R"({"resourceType": "Patient"})", "sets.json: not a ValueSet or a Bundle (resourceType \"Patient\")"},
      {R"({"resourceType": "Bundle", "entry": [{"fullUrl": "x"}]})", "sets.json: Bundle.entry[0] has no resource"},
      {R"({"resourceType": "ValueSet", "name": "NoUrl", "expansion": {"contains": []}})",
       "sets.json: ValueSet has no url"},
      {R"({"resourceType": "ValueSet", "url": "u", "expansion": {"contains": [{"system": 5, "code": "1"}]}})",
       "sets.json: ValueSet.expansion.contains[0].system is not a string"},
      {R"({"resourceType": "ValueSet", "url": "u", "compose": {"include": [{"system": "s", "filter": []}]}})",
       "sets.json: ValueSet.compose.include[0] has no concept list (a filter or another value set needs an expansion)"},
      {R"({"resourceType": "ValueSet", "url": "u"})", "sets.json: ValueSet (u) has neither an expansion nor a compose"},
      {R"({"resourceType": "Bundle", "entry": [
          {"resource": {"resourceType": "ValueSet", "url": "good", "expansion": {"contains": []}}},
          {"resource": {"resourceType": "ValueSet", "url": "bad", "expansion": {"contains": "x"}}}]})",
       "sets.json: Bundle.entry[1].resource.expansion.contains is not an array"},
  };
  for (const Case& c : cases) {
    // A new index for each case, so that a size of 0 speaks for that case alone.
    ValueSetIndex index;
    EXPECT_EQ(readValueSetsJson(c.json, "sets.json", index), c.error);
    EXPECT_EQ(index.size(), 0u) << c.error;
  }
}

TEST(ValueSetJson, AFileThatCannotBeOpenedIsNamed) {
  ValueSetIndex index;
  // The path appears once, because a failed open returns before the JSON reader can put the source
  // name in front.
  EXPECT_EQ(readValueSetFile("/nonexistent/value-sets.json", index), "/nonexistent/value-sets.json: cannot be opened");
}

// Sets are keyed by url: the second add brings a new name and new codes, and nothing of the first
// is merged in.
TEST(ValueSetIndex, ASetMetAgainReplacesTheEarlierOne) {
  ValueSetIndex index;
  index.add({"u", "First", {{"http://loinc.org", "1", ""}}});
  index.add({"u", "Second", {{"http://loinc.org", "2", ""}}});
  EXPECT_EQ(index.size(), 1u);
  EXPECT_EQ(index.find("u")->name, "Second");
  EXPECT_FALSE(index.contains("u", "http://loinc.org", "1"));
  // Both codings carry code 2, and only the second has the system the set lists.
  const std::vector<record::Coding> codings = {{"http://snomed.info/sct", "2", ""}, {"http://loinc.org", "2", ""}};
  // Compares addresses: the result points into the caller's codings, so these must outlive it.
  EXPECT_EQ(index.firstIn("u", codings), &codings[1]);
  // A url the index does not hold gives false rather than an error.
  EXPECT_FALSE(index.containsAny("missing", codings));
}

}  // namespace
}  // namespace tavrin::measures
