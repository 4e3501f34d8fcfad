#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/shown_row_fields.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/queue/site_options.h"

namespace tavrin {
namespace {

TEST(ShownRowFieldsTest, EachFieldHasADistinctNameAndTheReaderOfItsKind) {
  std::set<std::string_view> names;
  for (const ShownRowField& f : shownRowFields) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    const bool integer = f.kind == ShownRowField::Kind::integer;
    EXPECT_EQ(f.integer != nullptr, integer) << f.name;
    EXPECT_EQ(f.text != nullptr, !integer) << f.name;
  }
}

TEST(ShownRowFieldsTest, ReadTheFirstActionableRowOfSeedZero) {
  const PanelPtr panel = buildPanel(0);
  const RowList rows = shownRows(*panel, "", "actionable", "all");
  ASSERT_FALSE(rows.empty());
  std::string line;
  for (const ShownRowField& f : shownRowFields)
    line += (f.integer ? std::to_string(f.integer(*rows[0])) : std::string(f.text(*rows[0]))) + "|";
  EXPECT_EQ(line,
            "p-0009-BREAST|Patel, Priya|300009|48|F|BREAST|Breast cancer (screening)|overdue|"
            "USPSTF biennial screening window \u00b7 TC lifetime ~27.0% \u00b7 BCRAT 5y 0.37%|98|");
}

TEST(SiteOptionsTest, DistinctCodesInCharacterOrder) {
  const PanelPtr panel = buildPanel(0);
  const std::vector<std::string_view> codes = siteOptions(*panel);
  ASSERT_EQ(codes.size(), 23u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
  for (const QueueRow& row : panel->allRows)
    EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), row.siteCode())) << row.id;
}

}  // namespace
}  // namespace tavrin
