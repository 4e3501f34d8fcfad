/*
 * Checks how a queue row is flattened into detail records, each with a group, a field, an item
 * number and a text value that may be null. Groups come in a fixed order, and those the row has no
 * data for are left out. Single fields carry item -1, while list entries are numbered from 0
 * within their group. The tests look at the groups first, then the full key order, then the
 * values.
 */
#include "tavrin/queue/row_details.h"

#include <gtest/gtest.h>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/row_lookup.h"
#include "tavrin/risk/chart_calculators.h"
#include "tavrin/risk/number_text.h"

namespace tavrin {
namespace {

// The static panel handle keeps the rows alive, so the returned reference stays valid across
// tests.
const QueueRow& rowOf(std::string_view id) {
  static const PanelPtr panel = buildPanel(0);
  const QueueRow* row = findRow(*panel, id);
  EXPECT_NE(row, nullptr) << id;
  return *row;
}

// The groups in the order their records come, each named once.
std::vector<std::string_view> groupsOf(const std::vector<RowDetail>& details) {
  // Only neighboring records are merged. A group whose records were split by another group would
  // show up twice and fail the comparison.
  std::vector<std::string_view> groups;
  for (const RowDetail& d : details)
    if (groups.empty() || groups.back() != d.group) groups.push_back(d.group);
  return groups;
}

// Returns the value of the first record that matches group, field and item. A null value and a
// missing record both come back as nullopt, so the missing one is also reported as a failure to
// tell them apart.
std::optional<std::string> valueOf(const std::vector<RowDetail>& details, std::string_view group,
                                   std::string_view field, int item = -1) {
  for (const RowDetail& d : details)
    if (d.group == group && d.field == field && d.item == item) return d.value;
  ADD_FAILURE() << "no " << group << "." << field << "[" << item << "]";
  return std::nullopt;
}

TEST(RowDetailsTest, GroupsFollowWhatTheRowHas) {
  using Groups = std::vector<std::string_view>;
  // The three rows cover the shapes: an "na" row has a registry reason in place of a why-due part,
  // a due row without a calculator ends at its evidence, and a row with a calculator adds the
  // drilldown groups.
  const std::pair<const char*, Groups> cases[] = {
      {"p-0001-BREAST", {"patient", "site", "status", "risk", "evidence", "naRegistryReason"}},
      {"p-0001-LEUKEMIA", {"patient", "site", "status", "risk", "whyDue", "criteriaMet", "evidence"}},
      {"p-0009-BREAST",
       {"patient", "site", "status", "risk", "whyDue", "criteriaMet", "evidence", "drilldown", "drilldownInputs",
        "drilldownWarnings"}},
  };
  for (const auto& [id, groups] : cases) EXPECT_EQ(groupsOf(rowDetails(rowOf(id))), groups) << id;
}

TEST(RowDetailsTest, FieldsInOrderWithListItemsNumbered) {
  const QueueRow& row = rowOf("p-0009-BREAST");
  const WhyDue& why = *row.whyDue();
  const CalculatorDrilldown& drill = *row.calculatorDrilldown();
  using Key = std::tuple<std::string_view, int, std::string_view>;
  // These 23 single fields come first: 8 for the patient, 8 for the site, 4 for the status, 1 for
  // the risk and 2 for the why-due part. The loops below add the parts whose length depends on the
  // row.
  std::vector<Key> expected{
      {"patient", -1, "patientId"},
      {"patient", -1, "patientName"},
      {"patient", -1, "mrn"},
      {"patient", -1, "age"},
      {"patient", -1, "sex"},
      {"patient", -1, "department"},
      {"patient", -1, "pcpName"},
      {"patient", -1, "lastEncounter"},
      {"site", -1, "siteCode"},
      {"site", -1, "siteLabel"},
      {"site", -1, "guidelineRef"},
      {"site", -1, "uspstfGrade"},
      {"site", -1, "uspstfYear"},
      {"site", -1, "calculatorName"},
      {"site", -1, "calculatorOrganization"},
      {"site", -1, "calculatorUrl"},
      {"status", -1, "status"},
      {"status", -1, "priorityScore"},
      {"status", -1, "dueBy"},
      {"status", -1, "lastEvidenceOn"},
      {"risk", -1, "riskContext"},
      {"whyDue", -1, "narrative"},
      {"whyDue", -1, "guidelineCitation"},
  };
  for (int i = 0; i < static_cast<int>(why.criteriaMet.size()); ++i)
    expected.emplace_back("criteriaMet", i, "criterion");
  // Each evidence source gives four records with the same item number, so all fields of source 0
  // come before those of source 1.
  for (int i = 0; i < static_cast<int>(row.evidenceSources().size()); ++i)
    for (std::string_view f : {"summary", "confidence", "loincCode", "observedOn"})
      expected.emplace_back("evidence", i, f);
  for (std::string_view f : {"modelLabel", "organization", "calculatorId", "version", "lastValidated",
                             "licenseRequired", "numericScore", "tierLabel", "percentileNote", "display", "rationale"})
    expected.emplace_back("drilldown", -1, f);
  // A label and its value stay next to each other and share the item number, which is what pairs
  // them.
  for (int i = 0; i < static_cast<int>(drill.inputs.size()); ++i)
    for (std::string_view f : {"label", "value"}) expected.emplace_back("drilldownInputs", i, f);
  for (int i = 0; i < static_cast<int>(drill.warnings.size()); ++i)
    expected.emplace_back("drilldownWarnings", i, "warning");

  std::vector<Key> keys;
  for (const RowDetail& d : rowDetails(row)) keys.emplace_back(d.group, d.item, d.field);
  EXPECT_EQ(keys, expected);
}

TEST(RowDetailsTest, ValuesAsTextWithNulls) {
  using Value = std::optional<std::string>;
  struct Case {
    const char* id;
    const char* group;
    const char* field;
    int item;
    // A nullopt here expects the record to be present with a null value, not left out.
    Value value;
  };
  const Case cases[] = {
      {"p-0009-BREAST", "patient", "age", -1, "48"},
      {"p-0009-BREAST", "status", "priorityScore", -1, "98"},
      {"p-0009-BREAST", "status", "status", -1, "overdue"},
      {"p-0001-LEUKEMIA", "site", "uspstfGrade", -1, std::nullopt},
      {"p-0001-LEUKEMIA", "site", "uspstfYear", -1, std::nullopt},
      {"p-0001-LEUKEMIA", "status", "dueBy", -1, "2026-05-23"},
      {"p-0001-BREAST", "status", "dueBy", -1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(valueOf(rowDetails(rowOf(c.id)), c.group, c.field, c.item), c.value) << c.id << " " << c.field;

  const QueueRow& row = rowOf("p-0009-BREAST");
  const std::vector<RowDetail> details = rowDetails(row);
  const CalculatorDrilldown& drill = *row.calculatorDrilldown();
  EXPECT_EQ(valueOf(details, "whyDue", "narrative"), row.whyDue()->narrative());
  ASSERT_TRUE(drill.numericScore);
  // The number must go through the shared formatter, so its text matches what formatNumber gives
  // elsewhere.
  EXPECT_EQ(valueOf(details, "drilldown", "numericScore"), formatNumber(*drill.numericScore));
  const Value license = valueOf(details, "drilldown", "licenseRequired");
  // The license flag has three states: "true", "false", and null when it is not known.
  EXPECT_EQ(license, drill.licenseRequired ? Value(*drill.licenseRequired ? "true" : "false") : std::nullopt);

  EXPECT_EQ(valueOf(rowDetails(rowOf("p-0001-BREAST")), "naRegistryReason", "naRegistryReason"),
            Value(*rowOf("p-0001-BREAST").naRegistryReason));
}

}  // namespace
}  // namespace tavrin
