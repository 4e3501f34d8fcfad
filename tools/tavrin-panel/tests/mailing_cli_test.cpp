// `queue --format mailing-csv`: the workbench's mailing export written by the
// tool, for the same choice, with and without an outreach log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "cli.h"
#include "tavrin/outreach/outreach_store.h"
#include "tavrin/queue/mailing_csv.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/shown_rows.h"

namespace tavrin {
namespace {

std::string runMailingTool(const std::vector<std::string>& args) {
  const CliParse parsed = parseArguments(args);
  EXPECT_TRUE(parsed.command) << parsed.error;
  if (!parsed.command) return {};
  std::ostringstream out, err;
  EXPECT_EQ(runCommand(*parsed.command, out, err), 0) << err.str();
  return out.str();
}

std::string writerMailing(std::uint32_t seed, std::string_view q, std::string_view status, std::string_view site,
                          const LatestOutreachLookup& lookup = nullptr) {
  std::string csv;
  writeMailingCsv(shownRows(*buildPanel(seed), q, status, site), syntheticPanelDate, lookup, csv);
  return csv;
}

TEST(MailingCliTest, WritesTheWritersFileForTheChoice) {
  struct Choice {
    std::uint32_t seed;
    const char* q;
    const char* status;
    const char* site;
  };
  const Choice choices[] = {{7, "", "overdue", "BREAST"}, {0, "", "actionable", "all"}, {3, "rivera", "all", "all"}};
  for (const Choice& c : choices) {
    std::vector<std::string> args{"queue", "--seed",   std::to_string(c.seed), "--status", c.status, "--site",
                                  c.site,  "--format", "mailing-csv"};
    if (*c.q) args.insert(args.end(), {"--search", c.q});
    const std::string expected = writerMailing(c.seed, c.q, c.status, c.site);
    EXPECT_GT(expected.size(), 200u) << "some patients in " << c.status << " " << c.site;
    EXPECT_EQ(runMailingTool(args), expected) << c.status << " " << c.site;
  }
}

TEST(MailingCliTest, ReadsTheLatestStepsFromTheOutreachLog) {
  // A patient with two gaps in the actionable queue, found by MRN.
  const PanelPtr panel = buildPanel(0);
  RowList gaps;
  for (const QueueRow* row : panel->actionableRows) {
    gaps = shownRows(*panel, row->mrn(), "actionable", "all");
    if (gaps.size() >= 2) break;
  }
  ASSERT_GE(gaps.size(), 2u);
  const std::string mrn(gaps[0]->mrn());

  char pattern[] = "/tmp/mailing-cli-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  const std::string log = (folder / "outreach.sqlite").string();
  {
    auto store = outreach::OutreachStore::open(log, outreach::OutreachStore::Access::readWrite);
    const auto anyRow = [](std::uint32_t, std::string_view) { return true; };
    const outreach::Stamp stamp{"2026-12-15T09:30:00.000Z", std::chrono::year{2026} / 12 / 15, "coordinator"};
    ASSERT_TRUE(store.record({0, std::string(gaps[1]->id), "letter_sent", {}, ""}, stamp, anyRow).event);
    ASSERT_TRUE(store.record({0, std::string(gaps[0]->id), "scheduled", "2027-01-15", ""}, stamp, anyRow).event);
  }
  const std::map<std::string_view, OutreachStep> steps{{gaps[1]->id, {"letter_sent", "", 1}},
                                                       {gaps[0]->id, {"scheduled", "2027-01-15", 2}}};
  const LatestOutreachLookup lookup = [&](std::string_view rowId) -> std::optional<OutreachStep> {
    const auto it = steps.find(rowId);
    if (it == steps.end()) return std::nullopt;
    return it->second;
  };
  const std::string written =
      runMailingTool({"queue", "--search", mrn, "--format", "mailing-csv", "--outreach-db", log});
  EXPECT_EQ(written, writerMailing(0, mrn, "actionable", "all", lookup));
  EXPECT_TRUE(written.ends_with(",scheduled,2027-01-15\r\n")) << written;
  std::filesystem::remove_all(folder);
}

TEST(MailingCliTest, RefusesWhatTheMailingCannotServe) {
  const std::vector<std::string> refused[] = {
      {"queue", "--db", "clinic.panel", "--format", "mailing-csv"},
      {"queue", "--format", "mailing-csv", "--limit", "5"},
      {"roster", "--format", "mailing-csv"},
  };
  for (const auto& args : refused) {
    const CliParse parsed = parseArguments(args);
    EXPECT_FALSE(parsed.command) << args[1];
    EXPECT_FALSE(parsed.error.empty());
  }
  EXPECT_NE(parseArguments(refused[0]).error.find("--db"), std::string::npos);
}

}  // namespace
}  // namespace tavrin
