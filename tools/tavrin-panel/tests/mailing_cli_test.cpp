// `queue --format mailing-csv`: the workbench's mailing export written by the
// tool, for the same choice, with and without an outreach log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "cli.h"
#include "tavrin/engine_module/engine_api.h"
#include "tavrin/outreach/outreach_store.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/queue/worklist_rows.h"
#include "tavrin/worklist/mailing_csv.h"

namespace tavrin {
namespace {

// Runs the tool in process and returns what it printed. The checks are EXPECT because ASSERT needs
// a function that returns void; so a failed parse has to return by hand before the empty command
// is dereferenced.
std::string runMailingTool(const std::vector<std::string>& args) {
  const CliParse parsed = parseArguments(args);
  EXPECT_TRUE(parsed.command) << parsed.error;
  if (!parsed.command) return {};
  std::ostringstream out, err;
  EXPECT_EQ(runCommand(*parsed.command, out, err), 0) << err.str();
  return out.str();
}

// The expected file, made by calling the row selection and the writer directly, without the
// command line. With no lookup given, the file is written as if no outreach had been recorded.
std::string writerMailing(std::uint32_t seed, std::string_view q, std::string_view status, std::string_view site,
                          const LatestOutreachLookup& lookup = nullptr) {
  std::string csv;
  // All in one statement, so the pointer returned by buildPanel lives until the writer is done
  // with the rows, which point into that panel.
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
  // One site of one seed, the whole actionable queue, and a search across every status and site.
  const Choice choices[] = {{7, "", "overdue", "BREAST"}, {0, "", "actionable", "all"}, {3, "rivera", "all", "all"}};
  for (const Choice& c : choices) {
    std::vector<std::string> args{"queue", "--seed",   std::to_string(c.seed), "--status", c.status, "--site",
                                  c.site,  "--format", "mailing-csv"};
    // The option is left out when there is nothing to search for, so these cases also check that
    // the tool's default matches an empty search.
    if (*c.q) args.insert(args.end(), {"--search", c.q});
    const std::string expected = writerMailing(c.seed, c.q, c.status, c.site);
    // Guards against an empty match: two files with nothing but a header would be equal and prove
    // nothing.
    EXPECT_GT(expected.size(), 200u) << "some patients in " << c.status << " " << c.site;
    EXPECT_EQ(runMailingTool(args), expected) << c.status << " " << c.site;
  }
}

TEST(MailingCliTest, ReadsTheLatestStepsFromTheOutreachLog) {
  // A patient with two gaps in the actionable queue, found by MRN.
  const PanelPtr panel = buildPanel(0);
  RowList gaps;
  for (const QueueRow* row : panel->actionableRows) {
    // Searching by each actionable row's MRN gives that patient's gaps. The loop stops at the
    // first patient with two or more; if there is none, the last attempt is left in gaps and the
    // assertion below catches it.
    gaps = shownRows(*panel, row->mrn(), "actionable", "all");
    if (gaps.size() >= 2) break;
  }
  ASSERT_GE(gaps.size(), 2u);
  const std::string mrn(gaps[0]->mrn());

  char pattern[] = "/tmp/mailing-cli-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  const std::string log = (folder / "outreach.sqlite").string();
  {
    // The store lives only inside this block, so it is closed before the tool opens the same log.
    auto store = outreach::OutreachStore::open(log, outreach::OutreachStore::Access::readWrite);
    const auto anyRow = [](const outreach::PanelKey&, std::string_view) { return true; };
    // Both steps carry the same stamp, so time cannot tell which is the later one; the order of
    // recording has to.
    const outreach::Stamp stamp{"2026-12-15T09:30:00.000Z", std::chrono::year{2026} / 12 / 15, "coordinator"};
    ASSERT_TRUE(
        store.record({outreach::seedPanel(0), std::string(gaps[1]->id), "letter_sent", {}, ""}, stamp, anyRow).event);
    ASSERT_TRUE(
        store.record({outreach::seedPanel(0), std::string(gaps[0]->id), "scheduled", "2027-01-15", ""}, stamp, anyRow)
            .event);
  }
  // The log's content written out by hand. The last number is the order of recording: the letter
  // for gaps[1] went in first and is 1, the appointment for gaps[0] is 2. The keys are views into
  // the panel's rows, which the panel pointer above keeps alive.
  const std::map<std::string_view, OutreachStep> steps{{gaps[1]->id, {"letter_sent", "", 1}},
                                                       {gaps[0]->id, {"scheduled", "2027-01-15", 2}}};
  const LatestOutreachLookup lookup = [&](std::string_view rowId) -> std::optional<OutreachStep> {
    const auto it = steps.find(rowId);
    if (it == steps.end()) return std::nullopt;
    return it->second;
  };
  const std::string written =
      runMailingTool({"queue", "--search", mrn, "--format", "mailing-csv", "--outreach-db", log});
  // The tool is given no seed, status or site, so this also fixes its defaults: seed 0, actionable
  // rows, all sites.
  EXPECT_EQ(written, writerMailing(0, mrn, "actionable", "all", lookup));
  // The comparison alone would hold if both sides dropped the steps. The appointment, recorded
  // second, is the patient's latest step, so its name and date must end the file.
  EXPECT_TRUE(written.ends_with(",scheduled,2027-01-15\r\n")) << written;
  std::filesystem::remove_all(folder);
}

// A log with steps on the first actionable rows of seed 0: each row's
// current step handles its gap or not depending on the day it is read on.
class MailingStepsCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const PanelPtr panel = buildPanel(0);
    // The ids are copied into strings, so they stay valid after the local panel pointer is gone.
    for (std::size_t i = 0; i < 5; ++i) gaps.emplace_back(panel->actionableRows[i]->id);
    char pattern[] = "/tmp/mailing-steps-XXXXXX";
    folder = mkdtemp(pattern);
    log = (folder / "outreach.sqlite").string();
    auto store = outreach::OutreachStore::open(log, outreach::OutreachStore::Access::readWrite);
    const auto anyRow = [](const outreach::PanelKey&, std::string_view) { return true; };
    const outreach::Stamp stamp{"2026-05-10T09:30:00.000Z", std::chrono::year{2026} / 5 / 10, "coordinator"};
    // The order matters, since events are numbered as they are recorded: the letter is 1, the
    // declined step 7 and the contact 8. The void below and moduleSteps both use these numbers.
    // The last event has the same row id under another seed and must not show up in seed 0.
    const outreach::NewOutreachEvent events[] = {
        {outreach::seedPanel(0), gaps[0], "letter_sent", {}, ""},
        {outreach::seedPanel(0), gaps[0], "scheduled", "2026-06-01", ""},
        {outreach::seedPanel(0), gaps[0], "note", {}, "called to confirm"},
        {outreach::seedPanel(0), gaps[1], "deferred", "2026-07-01", ""},
        {outreach::seedPanel(0), gaps[2], "completed_elsewhere", "2026-05-01", ""},
        {outreach::seedPanel(0), gaps[3], "scheduled", "2026-05-15", ""},
        {outreach::seedPanel(0), gaps[3], "declined", {}, ""},  // voided below
        {outreach::seedPanel(0), gaps[4], "contacted", {}, ""},
        {outreach::seedPanel(5), gaps[4], "scheduled", "2026-06-01", ""},  // another seed's panel
    };
    for (const auto& e : events) ASSERT_TRUE(store.record(e, stamp, anyRow).event);
    // Number 7 is the declined step on gaps[3]. With it voided, the appointment recorded as number
    // 6 is that row's current step again.
    ASSERT_TRUE(store.voidEvent(outreach::seedPanel(0), gaps[3], 7, "wrong row", stamp).event);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

  // The same standing steps as the page hands them to the engine module.
  static std::string moduleSteps() {
    // Each entry is the index of a gap, then step, date and number. Number 7 is absent because it
    // was voided, and the event of seed 5 because it belongs to another panel. The literals are
    // broken after \x1f because a hex escape takes in every hex digit that follows: "\x1f2" would
    // be read as one character.
    const std::pair<std::size_t, std::string> steps[] = {{0,
                                                          "letter_sent\x1f\x1f"
                                                          "1"},
                                                         {0,
                                                          "scheduled\x1f"
                                                          "2026-06-01\x1f"
                                                          "2"},
                                                         {0,
                                                          "note\x1f\x1f"
                                                          "3"},
                                                         {1,
                                                          "deferred\x1f"
                                                          "2026-07-01\x1f"
                                                          "4"},
                                                         {2,
                                                          "completed_elsewhere\x1f"
                                                          "2026-05-01\x1f"
                                                          "5"},
                                                         {3,
                                                          "scheduled\x1f"
                                                          "2026-05-15\x1f"
                                                          "6"},
                                                         {4,
                                                          "contacted\x1f\x1f"
                                                          "8"}};
    // A record is row id, step, date, number and day recorded, separated by \x1f and closed by
    // \x1e.
    std::string records;
    // Each recorded on the stamp's day (09:30 UTC is that day in every time zone from UTC-9 to UTC+14).
    for (const auto& [at, rest] : steps) records += gaps[at] + "\x1f" + rest + "\x1f" + "2026-05-10\x1e";
    return records;
  }

  static inline std::vector<std::string> gaps;
  static inline std::filesystem::path folder;
  static inline std::string log;
};

// Asks the engine module for the same file. The texts are laid end to end in its input buffer and
// told apart only by their lengths: "deferred" and "-latestStep" go in as 19 characters with the
// lengths 8 and 11.
std::string moduleMailing(std::int32_t panel, const std::string& status, const std::string& sort) {
  const std::string input = status + sort;
  std::copy(input.begin(), input.end(), tavrin_input(static_cast<std::uint32_t>(input.size())));
  const std::uint32_t length = tavrin_mailing_csv(panel, 0, static_cast<std::uint32_t>(status.size()), 0,
                                                  static_cast<std::uint32_t>(sort.size()));
  // The output is not taken as null-terminated: its length comes from the call above, so it is
  // read only afterwards, and copied before the next call to the module.
  return std::string(tavrin_output(), length);
}

// The tool's mailing file and the engine module's are the same bytes for the same steps and day.
TEST_F(MailingStepsCliTest, TheToolsMailingIsTheModulesForTheSameSteps) {
  const std::int32_t panel = tavrin_open_panel(0);
  // The first day falls between the appointments of 15 May and 1 June, the second after both, so
  // rows move between the choices from one day to the next.
  for (const char* today : {"2026-05-20", "2026-06-10"}) {
    const std::string steps = moduleSteps();
    const std::string input = std::string(today) + steps;
    std::copy(input.begin(), input.end(), tavrin_input(static_cast<std::uint32_t>(input.size())));
    // The 10 is the length of the day, as in "2026-05-20", which stands in front of the steps in
    // the buffer. The steps must be set again for each day, before any mailing is asked for.
    ASSERT_EQ(tavrin_set_outreach(panel, 10, static_cast<std::uint32_t>(steps.size())), 1u);
    for (const std::string status : {"needs_action", "scheduled", "deferred", "completed_elsewhere", "actionable"})
      for (const std::string sort : {"", "-latestStep", "daysOverdue"}) {
        std::vector<std::string> args{"queue",         "--status", status,    "--format", "mailing-csv",
                                      "--outreach-db", log,        "--today", today};
        // With an empty sort the option is left out, while the module gets a length of 0; both
        // must then fall back to the same order.
        if (!sort.empty()) args.insert(args.end(), {"--sort", sort});
        EXPECT_EQ(runMailingTool(args), moduleMailing(panel, status, sort)) << today << " " << status << " " << sort;
      }
  }
  tavrin_close_panel(panel);
}

TEST_F(MailingStepsCliTest, StepChoicesFollowTheDay) {
  const auto idsOf = [&](const char* status, const char* today) {
    const std::string csv =
        runMailingTool({"queue", "--status", status, "--format", "csv", "--outreach-db", log, "--today", today});
    std::vector<std::string> ids;
    // Starts after the header and takes each line up to its first comma, which is the row id. A
    // file with only a header gives an empty list. Each line has to end in \r\n: without it find
    // returns npos, and npos + 2 wraps round to 1 and starts over.
    for (std::size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2)
      ids.push_back(csv.substr(at, csv.find(',', at) - at));
    return ids;
  };
  // Before both appointments, then after them: passed appointments need action again.
  EXPECT_EQ(idsOf("scheduled", "2026-05-14"), (std::vector<std::string>{gaps[0], gaps[3]}));
  // The appointment of gaps[3] on 15 May has passed, while that of gaps[0] on 1 June is still
  // ahead. The later note on gaps[0] does not replace its appointment, and gaps[4] is absent
  // because its appointment belongs to seed 5.
  EXPECT_EQ(idsOf("scheduled", "2026-05-20"), (std::vector<std::string>{gaps[0]}));
  EXPECT_TRUE(idsOf("scheduled", "2026-06-10").empty());
  EXPECT_EQ(idsOf("deferred", "2026-06-10"), (std::vector<std::string>{gaps[1]}));
  // The deferral ends on its own date: on 1 July the row is no longer held back.
  EXPECT_TRUE(idsOf("deferred", "2026-07-01").empty());
  EXPECT_EQ(idsOf("completed_elsewhere", "2026-06-10"), (std::vector<std::string>{gaps[2]}));
  const std::vector<std::string> needing = idsOf("needs_action", "2026-06-10");
  // Two of the 3602 rows are still handled on 10 June: gaps[1], deferred until July, and gaps[2],
  // completed elsewhere.
  EXPECT_EQ(needing.size(), 3602u - 2);
  // The rest keep their queue order. gaps[0] and gaps[3] are back because their appointments have
  // passed, and gaps[4] never left, since having been contacted does not handle a gap.
  EXPECT_EQ(std::vector<std::string>(needing.begin(), needing.begin() + 3),
            (std::vector<std::string>{gaps[0], gaps[3], gaps[4]}));
}

TEST(MailingCliTest, RefusesWhatTheMailingCannotServe) {
  const std::vector<std::string> refused[] = {
      {"queue", "--db", "clinic.panel", "--format", "mailing-csv"},
      {"queue", "--format", "mailing-csv", "--limit", "5"},
      {"roster", "--format", "mailing-csv"},
  };
  // These are turned down by the parser, before any store is opened, so the panel file named in
  // the first case need not exist.
  for (const auto& args : refused) {
    const CliParse parsed = parseArguments(args);
    EXPECT_FALSE(parsed.command) << args[1];
    EXPECT_FALSE(parsed.error.empty());
  }
  // The message has to name the option that does not go with a mailing, not just report a refusal.
  EXPECT_NE(parseArguments(refused[0]).error.find("--db"), std::string::npos);
}

}  // namespace
}  // namespace tavrin
