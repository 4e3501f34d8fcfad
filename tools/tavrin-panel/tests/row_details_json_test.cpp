#include <gtest/gtest.h>

#include "panel_json.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/row_details.h"
#include "tavrin/risk/number_text.h"

namespace tavrin {
namespace {

// Where a detail's value sits in the row's JSON record; null when absent there.
Json valueAt(const Json& row, const RowDetail& d) {
  const std::string field(d.field);
  const auto at = [](const Json& record, const std::string& key) {
    return record.contains(key) ? record[key] : Json(nullptr);
  };
  const auto item = static_cast<std::size_t>(d.item);
  if (d.group == "whyDue") return at(row["whyDue"], field);
  if (d.group == "criteriaMet") return row["whyDue"]["criteriaMet"][item];
  if (d.group == "evidence") return at(row["evidenceSources"][item], field);
  if (d.group == "drilldown") return at(row["calculatorDrilldown"], field);
  if (d.group == "drilldownInputs") return at(row["calculatorDrilldown"]["inputs"][item], field);
  if (d.group == "drilldownWarnings") return row["calculatorDrilldown"]["warnings"][item];
  return at(row, field);
}

std::optional<std::string> textOf(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return formatNumber(value.get<double>());
}

// Each value of every row of a panel, checked against the row's JSON record,
// which is written field by field on its own; and none of the record's values left out.
TEST(RowDetailsJsonTest, EveryRowsDetailsAreItsRecordsValues) {
  const PanelPtr panel = buildPanel(0);
  std::size_t drilldowns = 0;
  for (const QueueRow& row : panel->allRows) {
    const Json json = toJson(row);
    const std::vector<RowDetail> details = rowDetails(row);
    for (const RowDetail& d : details)
      ASSERT_EQ(d.value, textOf(valueAt(json, d)))
          << row.id << " " << d.group << "." << d.field << "[" << d.item << "]";

    std::size_t values = 21 + 4 * json["evidenceSources"].size() + (json.contains("naRegistryReason") ? 1 : 0);
    if (json.contains("whyDue")) values += 2 + json["whyDue"]["criteriaMet"].size();
    if (json.contains("calculatorDrilldown")) {
      const Json& drill = json["calculatorDrilldown"];
      values += 11 + 2 * drill["inputs"].size() + drill["warnings"].size();
      ++drilldowns;
    }
    ASSERT_EQ(details.size(), values) << row.id;
  }
  EXPECT_GT(drilldowns, 0u);
}

}  // namespace
}  // namespace tavrin
