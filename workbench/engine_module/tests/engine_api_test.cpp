#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tavrin/engine_module/engine_api.h"
#include "tavrin/queue/panel_cache.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

Records output(std::uint32_t length) {
  Records records;
  const std::string text(tavrin_output(), length);
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '\x1f') {
      fields.emplace_back();
    } else if (c == '\x1e') {
      records.push_back(fields);
      fields.assign(1, "");
    } else {
      fields.back() += c;
    }
  }
  EXPECT_EQ(fields, std::vector<std::string>{""}) << "output ends inside a record";
  return records;
}

std::vector<std::uint32_t> pass(const std::vector<std::string>& texts) {
  std::size_t size = 0;
  for (const std::string& t : texts) size += t.size();
  std::uint8_t* at = tavrin_input(static_cast<std::uint32_t>(size));
  std::vector<std::uint32_t> lengths;
  for (const std::string& t : texts) {
    std::memcpy(at, t.data(), t.size());
    at += t.size();
    lengths.push_back(static_cast<std::uint32_t>(t.size()));
  }
  return lengths;
}

TEST(EngineApiTest, SeedFieldTextIsSanitised) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"7.5", 7}, {"", 0}, {"1e3", 1000}, {"2000000000", 1000000000}, {"007", 7}, {"abc", 0}};
  for (const auto& [text, seed] : cases) EXPECT_EQ(tavrin_sanitize_seed(pass({text})[0]), seed) << text;
}

TEST(EngineApiTest, SeedZeroQueueCountsAndOptions) {
  const std::int32_t panel = tavrin_open_panel(0);
  const Records counts = output(tavrin_status_counts(panel));
  const Records expectedCounts{{"na", "703"},        {"due", "1423"},    {"overdue", "1039"},
                               {"satisfied", "694"}, {"ordered", "441"}, {"unknown", "699"}};
  EXPECT_EQ(counts, expectedCounts);

  const Records sites = output(tavrin_site_options(panel));
  ASSERT_EQ(sites.size(), 23u);
  EXPECT_EQ(sites.front()[0], "BLADDER");
  EXPECT_EQ(sites.back()[0], "THYROID");

  const Records fields = output(tavrin_shown_row_fields());
  const Records expectedFields{
      {"id", "patientName", "mrn", "age", "sex", "siteCode", "siteLabel", "status", "riskContext", "priorityScore"},
      {"text", "text", "text", "integer", "text", "text", "text", "text", "text", "integer"}};
  EXPECT_EQ(fields, expectedFields);

  const auto lengths = pass({"", "actionable", "all"});
  const Records rows = output(tavrin_shown_rows(panel, lengths[0], lengths[1], lengths[2], 200));
  ASSERT_EQ(rows.size(), 201u);
  EXPECT_EQ(rows[0], std::vector<std::string>{"3602"});
  EXPECT_EQ(rows[1][0], "p-0009-BREAST");
  EXPECT_EQ(rows[1][1], "Patel, Priya");
  EXPECT_EQ(rows[1][2], "300009");
  EXPECT_EQ(rows[1][3], "48");
  EXPECT_EQ(rows[1][4], "F");
  EXPECT_EQ(rows[1][5], "BREAST");
  EXPECT_EQ(rows[1][6], "Breast cancer (screening)");
  EXPECT_EQ(rows[1][7], "overdue");
  EXPECT_EQ(rows[1][9], "98");
  for (const auto& row : Records(rows.begin() + 1, rows.end())) EXPECT_EQ(row.size(), 10u);

  const auto search = pass({" CHEN ", "all", "LUNG"});
  const Records found = output(tavrin_shown_rows(panel, search[0], search[1], search[2], 5));
  ASSERT_FALSE(found.empty());
  for (std::size_t i = 1; i < found.size(); ++i) {
    EXPECT_NE(found[i][1].find("Chen"), std::string::npos);
    EXPECT_EQ(found[i][5], "LUNG");
  }
  tavrin_close_panel(panel);
}

TEST(EngineApiTest, RosterListsEachPatientOnceInPanelOrder) {
  const std::int32_t panel = tavrin_open_panel(0);
  const Records roster = output(tavrin_roster(panel));
  ASSERT_EQ(roster.size(), 1000u);
  EXPECT_EQ(roster[0],
            (std::vector<std::string>{"p-0001", "Rivera, Ana", "300001", "79", "Primary Care", "Dr. Tessa Marlow"}));
  EXPECT_EQ(roster[999][0], "p-1000");
  tavrin_close_panel(panel);
}

TEST(EngineApiTest, AHeldPanelOutlivesItsCacheEntry) {
  const std::int32_t held = tavrin_open_panel(424242);
  for (std::uint32_t seed = 1; seed <= tavrin::PanelCache::capacity + 1; ++seed)
    tavrin_close_panel(tavrin_open_panel(seed));
  EXPECT_EQ(tavrin::defaultPanelCache().find(424242), nullptr);
  const Records roster = output(tavrin_roster(held));
  EXPECT_EQ(roster.size(), 1000u);
  tavrin_close_panel(held);

  // A closed or unknown handle answers with nothing rather than failing.
  EXPECT_EQ(tavrin_roster(held), 0u);
  EXPECT_EQ(tavrin_status_counts(-1), 0u);
  EXPECT_EQ(tavrin_site_options(9999), 0u);
}

}  // namespace
