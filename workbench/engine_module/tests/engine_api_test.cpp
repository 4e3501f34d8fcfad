/*
 * Drives the engine's C-style calls the way a caller across a module boundary would and checks the
 * answers for panels built from fixed seeds. Texts go into one input buffer through pass, which
 * gives back their lengths; a call takes a handle and those lengths and returns the length of its
 * answer, which output splits into records. Both buffers are shared by the calls, so an answer
 * must be copied or split before the next call. A handle comes from tavrin_open_panel and stays
 * usable until tavrin_close_panel; refused arguments and unknown handles give length 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine_test_io.h"
#include "tavrin/engine_module/engine_api.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/row_details.h"
#include "tavrin/queue/row_lookup.h"

namespace {

using engine_test::output;
using engine_test::pass;
using engine_test::Records;

TEST(EngineApiTest, SeedFieldTextIsSanitised) {
  // Any text gives a usable seed: a fraction is cut off (7.5 gives 7), exponents are read (1e3
  // gives 1000), values above 1000000000 are held to it, and text without a number gives 0.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"7.5", 7}, {"", 0}, {"1e3", 1000}, {"2000000000", 1000000000}, {"007", 7}, {"abc", 0}};
  for (const auto& [text, seed] : cases) EXPECT_EQ(tavrin_sanitize_seed(pass({text})[0]), seed) << text;
}

TEST(EngineApiTest, SeedZeroQueueCountsAndOptions) {
  const std::int32_t panel = tavrin_open_panel(0);
  const Records counts = output(tavrin_status_counts(panel));
  // The six counts add up to the panel's 4999 rows. Due, overdue, ordered and unknown together
  // make 1423 + 1039 + 441 + 699 = 3602, the size of the actionable choice below.
  const Records expectedCounts{{"na", "703"},        {"due", "1423"},    {"overdue", "1039"},
                               {"satisfied", "694"}, {"ordered", "441"}, {"unknown", "699"}};
  EXPECT_EQ(counts, expectedCounts);

  const Records sites = output(tavrin_site_options(panel));
  ASSERT_EQ(sites.size(), 23u);
  EXPECT_EQ(sites.front()[0], "BLADDER");
  EXPECT_EQ(sites.back()[0], "THYROID");

  const Records fields = output(tavrin_shown_row_fields());
  // Two parallel records: the 19 column names, then their types. The row checks below index by
  // these positions, so a moved or added column shifts them. daysOverdue is sent as text, unlike
  // age and priorityScore.
  const Records expectedFields{{"id", "patientName", "mrn", "age", "sex", "siteCode", "siteLabel", "status",
                                "riskContext", "priorityScore", "dueBy", "lastEvidenceOn", "daysOverdue", "pcp",
                                "department", "latestStep", "latestStepDate", "handling", "handlingDate"},
                               {"text", "text", "text", "integer", "text", "text", "text", "text", "text", "integer",
                                "text", "text", "text", "text", "text", "text", "text", "text", "text"}};
  EXPECT_EQ(fields, expectedFields);

  const auto lengths = pass({"", "actionable", "all", ""});
  // The lengths stand for search text, status, site and sort, in that order, and 200 limits the
  // rows. Record 0 holds the number of matches before the limit, so 201 records come back while
  // the count says 3602.
  const Records rows = output(tavrin_shown_rows(panel, lengths[0], lengths[1], lengths[2], lengths[3], 200));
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
  EXPECT_EQ(rows[1][13], "Dr. Idris Fenwick");
  EXPECT_EQ(rows[1][15], "") << "no steps set";
  for (const auto& row : Records(rows.begin() + 1, rows.end())) EXPECT_EQ(row.size(), 19u);

  // The blanks and capitals must not matter: " CHEN " has to find the stored "Chen". The checks
  // start at record 1 because record 0 is the count.
  const auto search = pass({" CHEN ", "all", "LUNG", ""});
  const Records found = output(tavrin_shown_rows(panel, search[0], search[1], search[2], search[3], 5));
  ASSERT_FALSE(found.empty());
  for (std::size_t i = 1; i < found.size(); ++i) {
    EXPECT_NE(found[i][1].find("Chen"), std::string::npos);
    EXPECT_EQ(found[i][5], "LUNG");
  }
  tavrin_close_panel(panel);
}

TEST(EngineApiTest, RosterListsEachPatientOnceInPanelOrder) {
  const std::int32_t panel = tavrin_open_panel(0);
  // Unlike the shown rows, the roster has no count record, so index 0 is already a patient and
  // index 999 is p-1000.
  const Records roster = output(tavrin_roster(panel, pass({""})[0]));
  ASSERT_EQ(roster.size(), 1000u);
  EXPECT_EQ(roster[0],
            (std::vector<std::string>{"p-0001", "Rivera, Ana", "300001", "79", "Primary Care", "Dr. Tessa Marlow"}));
  EXPECT_EQ(roster[999][0], "p-1000");
  tavrin_close_panel(panel);
}

// The roster search reads the name in both orders and the MRN, trimmed and
// without ASCII case; the comma of the stored order is not in the spoken one.
TEST(EngineApiTest, RosterSearchMatchesEitherNameOrderAndMrn) {
  const std::int32_t panel = tavrin_open_panel(0);
  const auto ids = [&](const std::string& q) {
    std::vector<std::string> found;
    for (const auto& record : output(tavrin_roster(panel, pass({q})[0]))) found.push_back(record[0]);
    return found;
  };
  const std::vector<std::string> rivera{"p-0001"};  // the panel's one Rivera, Ana
  // "Rivera Ana" fails because the stored order has a comma, and "Ana, Rivera" because the spoken
  // order has none. "p-0001" finds nobody since the patient id is not searched.
  const struct {
    std::string q;
    std::vector<std::string> expected;
  } cases[] = {
      {"Rivera, Ana", rivera}, {"  rIVERA, ana ", rivera}, {"Ana Rivera", rivera}, {"ANA RIVERA", rivera},
      {"300001", rivera},      {"Rivera Ana", {}},         {"Ana, Rivera", {}},    {"p-0001", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.q), c.expected) << c.q;
  // Part of an MRN is enough. "3000" is contained in 300001 to 300099, which makes 99; from 300100
  // on the fourth digit is no longer 0.
  EXPECT_EQ(ids("3000").size(), 99u);  // MRNs run from 300001 to 301000
  EXPECT_EQ(tavrin_roster(panel, 0xFFFFFFFFu), 0u);
  tavrin_close_panel(panel);
}

// A patient, by its id or a row's, has the work queue's rows for its MRN under
// every status, in the same order.
TEST(EngineApiTest, PatientHasItsRowsInQueueOrder) {
  const std::int32_t panel = tavrin_open_panel(7);
  // A step for one of the patient's rows: its outreach fields are the queue's.
  const std::string step =
      "p-0009-SKIN\x1f"
      "scheduled\x1f"
      "2026-06-01\x1f"
      "4";
  // The fields of the step are row id, kind, date and event id. Its text is split into literals
  // after the separators because a hex escape takes in the hex digits that follow: \x1f directly
  // before 2026 would be read as one larger number.
  const auto outreach = pass({"2026-05-20", step});
  ASSERT_EQ(tavrin_set_outreach(panel, outreach[0], outreach[1]), 1u);
  const Records patient = output(tavrin_patient(panel, pass({"p-0009"})[0]));
  ASSERT_GE(patient.size(), 2u);
  EXPECT_EQ(patient[0], (std::vector<std::string>{"p-0009", "Patel, Priya", "300009", "24", "F", "Community Clinic",
                                                  "Dr. Idris Fenwick"}));
  const Records fields = output(tavrin_shown_row_fields());
  // Finds a column by name, so the comparison survives a change of column order. A name that is
  // not there gives the number of columns, an index past the end of a row.
  const auto at = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(fields[0].begin(), fields[0].end(), name) - fields[0].begin());
  };
  const auto lengths = pass({"300009", "all", "all", ""});
  const Records queue = output(tavrin_shown_rows(panel, lengths[0], lengths[1], lengths[2], lengths[3], 100));
  // Both answers have one leading record, the patient in one and the count in the other, so equal
  // sizes mean equal numbers of rows and index i names the same row in both.
  ASSERT_EQ(queue.size(), patient.size());
  bool handled = false;
  for (std::size_t i = 1; i < patient.size(); ++i) {
    ASSERT_EQ(patient[i].size(), 10u);
    EXPECT_EQ(patient[i][0], queue[i][at("id")]) << "row " << i;
    EXPECT_EQ(patient[i][1], queue[i][at("siteCode")]) << "row " << i;
    EXPECT_EQ(patient[i][3], queue[i][at("status")]) << "row " << i;
    // Fields 6 to 9 of a patient's row are the latest step, its date, the handling and its date,
    // in the same order as the queue's last four columns.
    const std::vector<std::string> outreachFields(patient[i].begin() + 6, patient[i].end());
    EXPECT_EQ(outreachFields, (std::vector<std::string>{queue[i][at("latestStep")], queue[i][at("latestStepDate")],
                                                        queue[i][at("handling")], queue[i][at("handlingDate")]}))
        << "row " << i;
    // Without this the outreach comparison could pass with empty columns on both sides; at least
    // one row must carry the step set above.
    handled = handled || patient[i][8] == "scheduled";
  }
  EXPECT_TRUE(handled) << "the step set handles the SKIN row";
  const std::string text(tavrin_output(), tavrin_patient(panel, pass({"p-0009"})[0]));
  EXPECT_EQ(std::string(tavrin_output(), tavrin_patient(panel, pass({patient[1][0]})[0])), text)
      << "a row's id gives its patient";
  // Ids end at p-1000, so this is the first one past the panel.
  EXPECT_EQ(tavrin_patient(panel, pass({"p-1001"})[0]), 0u);
  EXPECT_EQ(tavrin_patient(panel, pass({""})[0]), 0u);
  EXPECT_EQ(tavrin_patient(-1, pass({"p-0009"})[0]), 0u);
  EXPECT_EQ(tavrin_patient(panel, 0xFFFFFFFFu), 0u);
  tavrin_close_panel(panel);
}

TEST(EngineApiTest, RowDetailsAreOneRecordPerValue) {
  const std::int32_t panel = tavrin_open_panel(0);
  // A calculator row with a drill-down, a row of a site without calculators, an "na" row.
  for (const char* id : {"p-0009-BREAST", "p-0001-LEUKEMIA", "p-0001-BREAST"}) {
    const Records records = output(tavrin_row_details(panel, pass({id})[0]));
    // The expected values come from a second panel built from the same seed, so the test relies on
    // a seed giving the same rows each time.
    const std::vector<tavrin::RowDetail> details = tavrin::rowDetails(*tavrin::findRow(*tavrin::buildPanel(0), id));
    ASSERT_EQ(records.size(), details.size()) << id;
    for (std::size_t i = 0; i < details.size(); ++i) {
      const tavrin::RowDetail& d = details[i];
      // A negative item number is sent as empty text. A missing value is marked "null" with empty
      // text, which keeps it distinct from a value that is present but empty.
      const std::vector<std::string> expected{std::string(d.group), d.item < 0 ? "" : std::to_string(d.item),
                                              std::string(d.field), d.value ? "text" : "null", d.value.value_or("")};
      EXPECT_EQ(records[i], expected) << id << " record " << i;
    }
  }
  const Records calculatorRow = output(tavrin_row_details(panel, pass({"p-0009-BREAST"})[0]));
  EXPECT_EQ(calculatorRow[0], (std::vector<std::string>{"patient", "", "patientId", "text", "p-0009"}));
  const auto has = [&](const std::vector<std::string>& record) {
    return std::find(calculatorRow.begin(), calculatorRow.end(), record) != calculatorRow.end();
  };
  EXPECT_TRUE(has({"status", "", "status", "text", "overdue"}));
  const Records naRow = output(tavrin_row_details(panel, pass({"p-0001-BREAST"})[0]));
  EXPECT_EQ(naRow[18], (std::vector<std::string>{"status", "", "dueBy", "null", ""}));
  EXPECT_EQ(naRow.back()[0], "naRegistryReason");

  // No such row: nothing, for an unknown id, an empty one, or an unknown handle.
  EXPECT_EQ(tavrin_row_details(panel, pass({"p-0009-ELBOW"})[0]), 0u);
  EXPECT_EQ(tavrin_row_details(panel, pass({""})[0]), 0u);
  EXPECT_EQ(tavrin_row_details(-1, pass({"p-0009-BREAST"})[0]), 0u);
  tavrin_close_panel(panel);
}

TEST(EngineApiTest, ExportCsvHasEveryRowOfTheChoice) {
  const std::int32_t panel = tavrin_open_panel(0);
  const auto all = pass({"", "all", "all", ""});
  // The output buffer moves as the export grows it: read it only afterwards.
  const std::uint32_t length = tavrin_export_csv(panel, all[0], all[1], all[2], all[3]);
  const std::string csv(tavrin_output(), length);
  std::size_t lines = 0;
  // Stepping by 2 moves past the line end just found; otherwise the search would find it again
  // forever. The total is the header plus 4999 rows.
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 1u + 4999u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // export has the first ten of the 19 columns.
  EXPECT_EQ(csv.rfind("id,patientName,mrn,age,sex,siteCode,siteLabel,status,riskContext,priorityScore\r\n", 0), 0u);
  EXPECT_EQ(tavrin_export_csv(-1, all[0], all[1], all[2], all[3]), 0u);
  tavrin_close_panel(panel);
}

// Lengths whose sums wrap around in 32 bits, or that reach past the input
// buffer, are refused with the documented failure values; the buffer stays usable.
TEST(EngineApiTest, ArgumentsPastTheInputAreRefused) {
  const std::int32_t panel = tavrin_open_panel(0);
  pass({"", "all", "all", ""});
  // 0xFFFFFFFD + 3 is 0 in 32 bits, and so is 3 + 3 + 0xFFFFFFFA, so a check of the plain sum
  // would let them through. The row with tavrin_input_limit does not wrap; its sum is 2 over the
  // limit.
  const std::uint32_t wrapping[][4] = {
      {0xFFFFFFFDu, 3, 0, 0},           {0, 0xFFFFFFFDu, 3, 0}, {3, 0xFFFFFFFDu, 0, 0},
      {0x80000000u, 0x80000000u, 0, 0}, {0xFFFFFFFFu, 1, 1, 0}, {0, 0, 0xFFFFFFFFu, 0},
      {1, 1, tavrin_input_limit, 0},    {0, 3, 3, 0xFFFFFFFAu}, {0, 0, 0, 0xFFFFFFFFu},
      {0, 0, 0x80000000u, 0x80000000u},
  };
  for (const auto& [q, status, site, sort] : wrapping) {
    const std::string at =
        std::to_string(q) + " " + std::to_string(status) + " " + std::to_string(site) + " " + std::to_string(sort);
    EXPECT_EQ(tavrin_shown_rows(panel, q, status, site, sort, 0), 0u) << at;
    EXPECT_EQ(tavrin_export_csv(panel, q, status, site, sort), 0u) << at;
    EXPECT_EQ(tavrin_mailing_csv(panel, q, status, site, sort), 0u) << at;
    // This call takes no sort length. Where the sort length carries the excess, the other three
    // may be valid by themselves, as in 0, 3, 3.
    if (sort == 0) {
      EXPECT_EQ(tavrin_mailing_row_ids(panel, q, status, site), 0u) << at;
    }
  }
  // A valid day and step, and a file name's valid texts, with lengths that wrap past them.
  const std::string step =
      "p-0009-BREAST\x1f"
      "contacted\x1f\x1f"
      "1";
  const auto outreach = pass({"2026-05-20", step});
  const std::uint32_t wrappingOutreach[][2] = {
      {outreach[0], 0u - outreach[0]}, {0xFFFFFFFFu, 1}, {outreach[0], tavrin_input_limit}, {0x80000000u, 0x80000000u}};
  for (const auto& [today, steps] : wrappingOutreach) EXPECT_EQ(tavrin_set_outreach(panel, today, steps), 0u) << today;
  // The same buffer is accepted once the true lengths are given, so the refusals above came from
  // the lengths and left the input as it was.
  EXPECT_EQ(tavrin_set_outreach(panel, outreach[0], outreach[1]), 1u);
  const auto name = pass({"overdue", "BREAST", "2026-05-20"});
  EXPECT_EQ(tavrin_mailing_file_name(name[0], name[1], 0u - name[0] - name[1]), 0u);
  EXPECT_EQ(tavrin_mailing_file_name(0xFFFFFFFFu, 1, name[2]), 0u);
  EXPECT_EQ(tavrin_mailing_file_name(name[0], 0u - name[0], name[2]), 0u);
  // Zero is a proper seed here, given for empty text, so failure needs a value of its own.
  EXPECT_EQ(tavrin_sanitize_seed(0xFFFFFFFFu), tavrin_bad_seed);
  EXPECT_EQ(tavrin_row_details(panel, 0xFFFFFFFFu), 0u);

  EXPECT_EQ(tavrin_input(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(tavrin_input(tavrin_input_limit + 1), nullptr);
  EXPECT_NE(tavrin_input(0), nullptr);
  const auto lengths = pass({"", "all", "all", ""});
  // A limit of 0 still gives the count record, with no rows after it.
  EXPECT_EQ(output(tavrin_shown_rows(panel, lengths[0], lengths[1], lengths[2], lengths[3], 0)), (Records{{"4999"}}));
  tavrin_close_panel(panel);
}

TEST(EngineApiTest, AHeldPanelOutlivesItsCacheEntry) {
  const std::int32_t held = tavrin_open_panel(424242);
  // Opens one more seed than the cache can hold, closing each at once, so the entry for 424242 is
  // pushed out while its handle stays open. The roster must then come from the panel that the
  // handle keeps alive.
  for (std::uint32_t seed = 1; seed <= tavrin::PanelCache::capacity + 1; ++seed)
    tavrin_close_panel(tavrin_open_panel(seed));
  EXPECT_EQ(tavrin::defaultPanelCache().find(424242), nullptr);
  const Records roster = output(tavrin_roster(held, pass({""})[0]));
  EXPECT_EQ(roster.size(), 1000u);
  tavrin_close_panel(held);

  // A closed or unknown handle answers with nothing rather than failing.
  EXPECT_EQ(tavrin_roster(held, pass({""})[0]), 0u);
  EXPECT_EQ(tavrin_status_counts(-1), 0u);
  EXPECT_EQ(tavrin_site_options(9999), 0u);
}

}  // namespace
