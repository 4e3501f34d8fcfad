/*
 * Checks the command line from the parsing of words to the bytes printed. Many tests go through
 * run, which parses, executes and returns the output, so they cover parser and writers together.
 * The expected rows and counts belong to the panel of seed 0, so a change in how that panel is
 * built fails several tests at once. The digests near the end cover whole documents and catch what
 * the picked fields miss.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "cli.h"
#include "panel_json.h"
#include "tavrin/engine_module/engine_api.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/row_details.h"
#include "tavrin/queue/row_lookup.h"
#include "text_output.h"

namespace tavrin {
namespace {

// Fatal assertions need a function that returns void, so this one uses EXPECT and then tests
// parsed.command again: a failed parse is recorded and gives an empty string instead of being
// dereferenced. Any text on the error stream counts as a failure too.
std::string run(const std::vector<std::string>& args) {
  const CliParse parsed = parseArguments(args);
  EXPECT_TRUE(parsed.command) << parsed.error;
  std::ostringstream out;
  if (parsed.command) {
    std::ostringstream err;
    EXPECT_EQ(runCommand(*parsed.command, out, err), 0);
    EXPECT_EQ(err.str(), "");
  }
  return out.str();
}

TEST(CliParseTest, RejectsWhatItDoesNotUnderstand) {
  // The first entry is an empty argument list. After it come unknown words, missing or unlisted
  // values, bad numbers, options that the command does not take and a wrong number of row ids.
  // Some entries are refused for their combination: a sort by patient is accepted for the seeded
  // queue but not together with --db. The last three vary --today: a real date with no outreach
  // log, a day that does not exist, and another notation.
  const std::vector<std::vector<std::string>> bad{
      {},
      {"frobnicate"},
      {"queue", "--colour", "red"},
      {"queue", "--seed"},
      {"queue", "--status", "ordered"},
      {"queue", "--site", "ELBOW"},
      {"queue", "--format", "xml"},
      {"queue", "--limit", "-3"},
      {"queue", "--limit", "12x"},
      {"panel", "--format", "csv"},
      {"patients", "--status", "due"},
      {"roster", "--search", "chen"},
      {"row"},
      {"row", "--seed", "3"},
      {"row", "p-0009-BREAST", "p-0001-BREAST"},
      {"row", "--format", "csv", "p-0009-BREAST"},
      {"row", "--status", "due", "p-0009-BREAST"},
      {"queue", "p-0009-BREAST"},
      {"queue", "--sort", "name"},
      {"queue", "--sort", "-"},
      {"queue", "--sort", "Patient"},
      {"queue", "--db", "clinic.panel", "--sort", "patient"},
      {"roster", "--sort", "patient"},
      {"queue", "--status", "needs_action"},
      {"queue", "--status", "scheduled", "--format", "mailing-csv"},
      {"queue", "--status", "deferred", "--db", "clinic.panel"},
      {"queue", "--status", "appointment_passed", "--outreach-db", "log.sqlite"},
      {"queue", "--today", "2026-05-20"},
      {"queue", "--outreach-db", "log.sqlite", "--today", "2026-02-30"},
      {"queue", "--outreach-db", "log.sqlite", "--today", "20.5.2026"},
  };
  // Both halves matter, since main prints the error text whenever the command is missing; an empty
  // one would leave the user with the usage text alone.
  for (const auto& args : bad) {
    const CliParse parsed = parseArguments(args);
    EXPECT_FALSE(parsed.command) << (args.empty() ? "(none)" : args[0]);
    EXPECT_FALSE(parsed.error.empty());
  }
}

TEST(CliParseTest, SeedsAreSanitisedLikeTheSeedField) {
  // A seed is never a reason to refuse the command: 7.5 loses its fraction, 1e3 is read as 1000,
  // text that is no number becomes 0, and 2000000000 is held at 1000000000.
  EXPECT_EQ(parseArguments({"queue", "--seed", "7.5"}).command->seed, 7u);
  EXPECT_EQ(parseArguments({"queue", "--seed", "1e3"}).command->seed, 1000u);
  EXPECT_EQ(parseArguments({"queue", "--seed", "abc"}).command->seed, 0u);
  // The two bytes begin a three-byte UTF-8 character that never ends, and the seed falls to 0. The
  // literal is split because a hex escape takes every hex digit that follows and would run on into
  // 12.
  EXPECT_EQ(parseArguments({"queue", "--seed",
                            "\xe2\x80"
                            "12"})
                .command->seed,
            0u);  // malformed text
  // With its third byte the character is complete, a kind of space, and the 12 after it is read.
  EXPECT_EQ(parseArguments({"queue", "--seed",
                            "\xe2\x80\x8a"
                            "12"})
                .command->seed,
            12u);  // U+200A
  EXPECT_EQ(parseArguments({"roster", "--seed", "2000000000"}).command->seed, 1000000000u);
  // --help wins over the command word in front of it.
  EXPECT_EQ(parseArguments({"panel", "--help"}).command->name, "help");
}

TEST(CliOutputTest, QueueTableStartsLikeTheWorkbench) {
  const std::string table = run({"queue"});
  // rfind from position 0 can match only at the start, so a result of 0 means that the text begins
  // so. The 3,602 equals due 1423, overdue 1039, ordered 441 and unknown 699 from the stats tested
  // below. It counts all matching rows, although the table prints 200.
  EXPECT_EQ(table.rfind("1,000 patients \u00b7 3,602 rows shown\n", 0), 0u);
  const std::size_t firstRow = table.find("Patel, Priya  300009 \u00b7 48F");
  // Has to be fatal, because substr with npos as its start would throw.
  ASSERT_NE(firstRow, std::string::npos);
  const std::string line = table.substr(firstRow, table.find('\n', firstRow) - firstRow);
  EXPECT_NE(line.find("Breast cancer (screening)  BREAST"), std::string::npos);
  EXPECT_NE(line.find("Overdue  98"), std::string::npos);
  EXPECT_NE(table.find("Showing first 200 of 3,602 rows."), std::string::npos);

  EXPECT_NE(run({"queue", "--search", "zzz"}).find("0 rows shown\n\nNo rows match your filters."), std::string::npos);
  // The order of options must not matter; the two runs differ in nothing else, and their lengths
  // are compared.
  EXPECT_EQ(run({"queue", "--status", "all", "--limit", "3", "--format", "csv"}).size(),
            run({"queue", "--status", "all", "--format", "csv", "--limit", "3"}).size());
}

TEST(CliOutputTest, CsvHasAHeaderAndOneRecordPerRow) {
  const std::string csv = run({"queue", "--site", "LUNG", "--status", "due", "--format", "csv", "--limit", "5"});
  EXPECT_EQ(csv.rfind("id,patientName,mrn,age,sex,siteCode,siteLabel,status,riskContext,priorityScore\r\n", 0), 0u);
  std::size_t records = 0;
  // Each find starts after the line end found before, as at moves on by the two characters of
  // CRLF. The header and five records give 6.
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++records;
  EXPECT_EQ(records, 6u);
  EXPECT_NE(csv.find(",LUNG,"), std::string::npos);
}

// The engine module's export and the command-line tool write the same bytes for a choice and its sort.
TEST(CliOutputTest, ModuleCsvExportIsTheToolsCsv) {
  const std::int32_t panel = tavrin_open_panel(0);
  const std::array<std::string, 4> choices[] = {{"", "all", "all", ""},
                                                {"", "actionable", "all", ""},
                                                {"chen", "due", "all", ""},
                                                {"", "all", "LUNG", ""},
                                                {"zzz", "all", "all", ""},
                                                {"", "all", "all", "-patient"},
                                                {"", "actionable", "CRC", "dueBy"},
                                                {"", "overdue", "all", "-daysOverdue"}};
  for (const auto& [q, status, site, sort] : choices) {
    // The module takes its four texts joined in one buffer and tells them apart by the lengths
    // passed to the export. For chen, due, all and no sort the buffer holds chendueall, with
    // lengths 4, 3, 3 and 0.
    std::string input = q + status + site + sort;
    std::copy(input.begin(), input.end(), tavrin_input(static_cast<std::uint32_t>(input.size() + 1)));
    const auto length =
        tavrin_export_csv(panel, static_cast<std::uint32_t>(q.size()), static_cast<std::uint32_t>(status.size()),
                          static_cast<std::uint32_t>(site.size()), static_cast<std::uint32_t>(sort.size()));
    std::vector<std::string> args{"queue", "--search", q, "--status", status, "--site", site, "--format", "csv"};
    // Without a sort the option is left off, so the module's empty sort is compared with the
    // tool's own default order.
    if (!sort.empty()) args.insert(args.end(), {"--sort", sort});
    EXPECT_EQ(std::string(tavrin_output(), length), run(args)) << q << "/" << status << "/" << site << "/" << sort;
  }
  tavrin_close_panel(panel);
}

TEST(CliOutputTest, SortOrdersTheTable) {
  const std::string table = run({"queue", "--sort", "-patient", "--limit", "3"});
  const std::size_t header = table.find("PATIENT");
  ASSERT_NE(header, std::string::npos);
  // The first row begins after the line end of the header line, which is found by its PATIENT
  // column.
  const std::size_t firstRow = table.find('\n', header) + 1;
  EXPECT_EQ(table.compare(firstRow, 7, "Zhang, "), 0) << table;  // the last family name first
  EXPECT_EQ(table.rfind("1,000 patients \u00b7 3,602 rows shown\n", 0), 0u);
}

TEST(CliRowTest, WritesEveryValueOfTheRowAsTableOrJson) {
  // Gives the expected number of entries, against which both formats are counted.
  const std::vector<RowDetail> details = rowDetails(*findRow(*buildPanel(0), "p-0009-BREAST"));
  // Parts from the middle of the output include the line end or comma before their entry, so they
  // match a whole entry and not the tail of another. In the table an entry without an item leaves
  // the column blank, where the JSON says null.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"table",
       {"GROUP              ITEM  FIELD                   VALUE\n"
        "patient                  patientId               p-0009\n",
        "\nevidence           0     loincCode               null\n",
        "\ndrilldown                numericScore            27\n",
        "\ndrilldownInputs    1     value                   31.5\n"}},
      {"json",
       {R"([{"group":"patient","item":null,"field":"patientId","value":"p-0009"},)",
        R"(,{"group":"evidence","item":0,"field":"loincCode","value":null},)",
        R"(,{"group":"drilldown","item":null,"field":"numericScore","value":"27"},)",
        R"(,{"group":"drilldownInputs","item":1,"field":"value","value":"31.5"},)"}},
  };
  for (const auto& [format, expected] : cases) {
    const std::string text = run({"row", "--seed", "0", "--format", format, "p-0009-BREAST"});
    for (const std::string& part : expected) EXPECT_NE(text.find(part), std::string::npos) << format << ": " << part;
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // The table has one line per detail and one for the header; the JSON is a single line however
    // many details there are.
    EXPECT_EQ(lines, std::string(format) == "table" ? details.size() + 1 : 1u) << format;
  }
  // Leaving out the seed and the format must mean seed 0 and table.
  EXPECT_EQ(run({"row", "p-0009-BREAST"}), run({"row", "--format", "table", "--seed", "0", "p-0009-BREAST"}));
  EXPECT_EQ(Json::parse(run({"row", "--format", "json", "p-0009-BREAST"})).size(), details.size());
}

TEST(CliRowTest, AnUnknownRowIsNamedOnTheErrorStream) {
  // The parser accepts the id without looking it up. The miss shows only when the command runs, so
  // the status is 1 and not the 2 of a usage error.
  const CliParse parsed = parseArguments({"row", "--seed", "0", "p-0009-ELBOW"});
  ASSERT_TRUE(parsed.command);
  std::ostringstream out, err;
  EXPECT_EQ(runCommand(*parsed.command, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("'p-0009-ELBOW'"), std::string::npos);
}

TEST(CliOutputTest, GroupsThousands) {
  // The values lie on both sides of the first comma, and the last one needs a second.
  EXPECT_EQ(groupThousands(0), "0");
  EXPECT_EQ(groupThousands(999), "999");
  EXPECT_EQ(groupThousands(1000), "1,000");
  EXPECT_EQ(groupThousands(4999), "4,999");
  EXPECT_EQ(groupThousands(1234567), "1,234,567");
}

TEST(PanelJsonTest, RowFieldsInRecordOrderWithNullsAndAbsences) {
  const PanelPtr panel = buildPanel(0);
  const Json na = toJson(panel->allRows[0]);  // p-0001-BREAST, "na"
  std::vector<std::string> keys;
  for (const auto& item : na.items()) keys.push_back(item.key());
  // Vectors compare in order, so a key that moved fails here as well as one that was added or
  // lost. This row has a registry reason, and neither whyDue nor calculatorDrilldown.
  const std::vector<std::string> expected{"id",
                                          "patientId",
                                          "patientName",
                                          "mrn",
                                          "age",
                                          "sex",
                                          "siteCode",
                                          "siteLabel",
                                          "guidelineRef",
                                          "uspstfGrade",
                                          "uspstfYear",
                                          "calculatorName",
                                          "calculatorOrganization",
                                          "calculatorUrl",
                                          "status",
                                          "dueBy",
                                          "lastEvidenceOn",
                                          "riskContext",
                                          "priorityScore",
                                          "department",
                                          "pcpName",
                                          "lastEncounter",
                                          "evidenceSources",
                                          "naRegistryReason"};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(na["dueBy"].is_null());
  EXPECT_FALSE(na.contains("whyDue"));

  // The counterpart to the row above: it has whyDue and lacks the registry reason, while the
  // missing grade still keeps its key with null.
  const Json due = toJson(panel->allRows[1]);  // p-0001-LEUKEMIA, "due"
  EXPECT_EQ(due["dueBy"], "2026-05-23");
  EXPECT_TRUE(due["uspstfGrade"].is_null());
  EXPECT_TRUE(due.contains("whyDue"));
  EXPECT_FALSE(due.contains("naRegistryReason"));
}

TEST(PanelJsonTest, PanelAndPatientsDocuments) {
  const Json panel = Json::parse(run({"panel"}));
  std::vector<std::string> keys;
  for (const auto& item : panel.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"seed", "allRows", "actionableRowIds", "stats"}));
  EXPECT_EQ(panel["allRows"].size(), 4999u);
  EXPECT_EQ(panel["actionableRowIds"][0], "p-0009-BREAST");
  // Compared as text, so the order of the keys is checked with the numbers. The six counts add up
  // to 4999, the size of allRows.
  EXPECT_EQ(panel["stats"].dump(),
            R"({"na":703,"due":1423,"overdue":1039,"satisfied":694,"ordered":441,"unknown":699})");

  const Json patients = Json::parse(run({"patients", "--seed", "0"}));
  ASSERT_EQ(patients.size(), 1000u);
  EXPECT_EQ(patients[0]["birthDate"], "1947-11-20");
  EXPECT_EQ(patients[0]["ehr"]["bmi"], 21.5);
  EXPECT_FALSE(patients[0]["ehr"].contains("hepaticLabs"));
  EXPECT_EQ(patients[8]["ehr"]["hepaticLabs"].dump(), R"({"astUPerL":117,"altUPerL":78,"platelets10e9PerL":96})");
}

// FNV-1a over the whole document: any drifted draw or changed character anywhere shows.
std::uint64_t digest(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  // The bytes are taken as unsigned char because a negative char would be sign-extended and change
  // the upper bits of h. The product wraps modulo 2 to the 64th, which unsigned arithmetic
  // defines.
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

TEST(PanelJsonTest, SeedZeroDocumentsAreUnchanged) {
  // Values taken from output whose rows were checked field by field against the worked examples.
  EXPECT_EQ(digest(run({"panel", "--seed", "0"})), 3849247104018069997ull);
  // A digest tells that something changed and not where; the field tests above narrow it down. An
  // intended change to either document needs its new digest here.
  EXPECT_EQ(digest(run({"patients", "--seed", "0"})), 1145786708939911992ull);
}

}  // namespace
}  // namespace tavrin
