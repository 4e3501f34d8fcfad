// An imported panel's commands through the bridge's router: a small export
// imported through the open dialog, then its work queue, roster, rows,
// measures, the files they save and outreach as of the host's day
// (2026-12-15), granted to the main window's private origin only.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "bridge/command_router.h"
#include "bridge/permissions.h"
#include "bridge_said.h"
#include "fake_host_queries.h"
#include "panel_fixture.h"
#include "panels/panel_service.h"
#include "tavrin/outreach/outreach_dates.h"
#include "tavrin/queue/queue_csv.h"

namespace tavrin::desktop {
namespace {

using namespace panel_testing;
using Json = nlohmann::json;

// Jane Doe (56): a screening mammogram on 2023-03-02, last counted for 2024,
// so her breast row is overdue from 2025-01-01 (713 days); an office visit in
// 2026 puts her in three measures' populations. John Roe (65): a colonoscopy
// on 2019-06-01, counted through 2028. Ana Díaz: no birth date, so every row
// of hers is unknown. Nobody's smoking is on record: lung is unknown for all.
constexpr const char* clinicExport =
    R"({"resourceType":"Patient","id":"jane","identifier":[{"type":{"coding":[{"code":"MR"}]},"value":"MRN-1"}],)"
    R"("name":[{"family":"Doe","given":["Jane"]}],"gender":"female","birthDate":"1970-03-10",)"
    R"("extension":[{"url":"http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex","valueCode":"248152002"}],)"
    R"("generalPractitioner":[{"display":"Dr. Ada Moss"}],"managingOrganization":{"display":"Family Medicine"}})"
    "\n"
    R"({"resourceType":"Observation","id":"mammo","status":"final",)"
    R"("category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"imaging"}]}],)"
    R"("code":{"coding":[{"system":"http://loinc.org","code":"24606-6","display":"MG Breast Screening"}]},)"
    R"("subject":{"reference":"Patient/jane"},"effectiveDateTime":"2023-03-02"})"
    "\n"
    R"({"resourceType":"Encounter","id":"visit","status":"finished","class":{"code":"AMB"},)"
    R"("type":[{"coding":[{"system":"http://snomed.info/sct","code":"185463005"}]}],)"
    R"("subject":{"reference":"Patient/jane"},"period":{"start":"2026-04-01","end":"2026-04-01"}})"
    "\n"
    R"({"resourceType":"Patient","id":"john","identifier":[{"value":"MRN-2"}],)"
    R"("name":[{"family":"Roe","given":["John"]}],"gender":"male","birthDate":"1961-08-20"})"
    "\n"
    R"({"resourceType":"Procedure","id":"colo","status":"completed",)"
    R"("code":{"coding":[{"system":"http://snomed.info/sct","code":"367535003"}]},)"
    R"("subject":{"reference":"Patient/john"},"performedDateTime":"2019-06-01"})"
    "\n"
    R"({"resourceType":"Patient","id":"ana","name":[{"family":"Díaz","given":["Ana"]}],"gender":"female"})"
    "\n";

// Two tests run through this list: the one for permissions and the one for ids that name no panel.
// A command belongs here if it takes a panelId and must refuse a bad one before it looks at its
// other arguments. Import, list, rename and remove are called by name in the tests instead.
const char* const importedPanelCommands[] = {"panel_open",
                                             "panel_rows",
                                             "panel_roster",
                                             "panel_patient",
                                             "panel_row",
                                             "panel_measures",
                                             "panel_measure_export",
                                             "panel_export_csv",
                                             "panel_measures_export",
                                             "panel_mailing_export",
                                             "panel_outreach_for_panel",
                                             "panel_outreach_for_row",
                                             "panel_outreach_record",
                                             "panel_outreach_record_rows",
                                             "panel_outreach_void"};

// The refusal expected word for word from panel_rows, panel_export_csv and panel_mailing_export. A
// change to the accepted statuses has to be made here too, or all three checks fail.
const char* const statusChoices =
    "status must be all, actionable, needs_action, scheduled, deferred, completed_elsewhere or one of satisfied, due, "
    "overdue, unknown, ordered, na";

// Keeps the order of the list, so callers can check sorting with it. The items are const, and
// nlohmann's operator[] on a const object needs the key to exist; a value that is not a text
// throws.
std::vector<std::string> idsOf(const Json& list, const char* field) {
  std::vector<std::string> ids;
  for (const Json& item : list) ids.push_back(item[field]);
  return ids;
}

// Binary mode keeps \r\n as it stands in the file, which the CSV comparisons depend on. A file
// that cannot be opened reads as an empty text, so a missing export shows up as a failed
// comparison rather than an error here.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first field of each record after the header: a queue CSV's row ids.
std::vector<std::string> csvIds(const std::string& csv) {
  std::vector<std::string> ids;
  // `at` stands on the line break before the next record. For "id,x\r\na,1\r\n" it starts at 4,
  // the id is cut from 6 up to the comma at 7, and the next break at 9 ends the loop because 9 + 2
  // is the size. This holds only while ids have no comma or quote and no field has a line break
  // inside it.
  std::size_t at = csv.find("\r\n");
  while (at != std::string::npos && at + 2 < csv.size()) {
    const std::size_t end = csv.find("\r\n", at + 2);
    ids.push_back(csv.substr(at + 2, csv.find(',', at + 2) - at - 2));
    at = end;
  }
  return ids;
}

// A woman of 66 on the host's day with an office visit in 2026 and, when
// `mammogramOn` is given, a screening mammogram that day.
std::string womanWithVisit(const std::string& id, const std::string& family, const std::string& mrn,
                           const char* mammogramOn) {
  const Json subject{{"reference", "Patient/" + id}};
  // nlohmann turns a braced list of pairs that start with a text into an object, and other lists
  // into an array. The extra level of braces around identifier, name and extension therefore makes
  // each an array of one object, as FHIR has them. Drop a level and the field becomes a plain
  // object.
  std::string text =
      Json{{"resourceType", "Patient"},
           {"id", id},
           {"identifier", {{{"value", mrn}}}},
           {"name", {{{"family", family}, {"given", {"Eve"}}}}},
           {"gender", "female"},
           {"extension",
            {{{"url", "http://hl7.org/fhir/us/core/StructureDefinition/us-core-sex"}, {"valueCode", "248152002"}}}},
           {"birthDate", "1960-01-01"}}
          .dump() +
      "\n";
  // The visit puts her in the breast measure's population for 2026. For another year a test has to
  // add an encounter of its own, as clinicWithScreeningExport does for Kim in 2025.
  text += Json{{"resourceType", "Encounter"},
               {"id", id + "-visit"},
               {"status", "finished"},
               {"class", {{"code", "AMB"}}},
               {"type", {{{"coding", {{{"system", "http://snomed.info/sct"}, {"code", "185463005"}}}}}}},
               {"subject", subject},
               {"period", {{"start", "2026-04-01"}, {"end", "2026-04-01"}}}}
              .dump() +
          "\n";
  // With a null pointer the observation is left out: she stays in the breast denominator through
  // her visit but has no test for the numerator, so her breast row is a gap.
  if (mammogramOn)
    text +=
        Json{{"resourceType", "Observation"},
             {"id", id + "-mammo"},
             {"status", "final"},
             {"category",
              {{{"coding",
                 {{{"system", "http://terminology.hl7.org/CodeSystem/observation-category"}, {"code", "imaging"}}}}}}},
             {"code", {{"coding", {{{"system", "http://loinc.org"}, {"code", "24606-6"}}}}}},
             {"subject", subject},
             {"effectiveDateTime", mammogramOn}}
            .dump() +
        "\n";
  return text;
}

// Gives each test its own data folder, fake host, panel service and one imported clinic. Tests
// speak to the panel through answer() and refusal(), which add panelId to the arguments; to work
// on another panel, set panelId or use call() directly. Replies that wait for a dialog gather in
// lateReplies.
class ImportedPanelCommandsTest : public ::testing::Test {
 protected:
  // The library is attached before the import because importPanel itself goes through the bridge.
  // A failed import returns an empty id, and the fatal assertion here keeps GoogleTest from
  // running the test body without a panel.
  void SetUp() override {
    host.panelLibrary = &panels;
    panelId = importPanel("export.ndjson", clinicExport);
    ASSERT_FALSE(panelId.empty());
  }

  // Imports `text` as the file `name` through the open dialog; the new
  // panel's id, or "" when the import failed.
  std::string importPanel(const std::string& name, const std::string& text) {
    writeText(data / name, text);
    // Cleared so that the size check below counts this import's reply alone. It is cleared again
    // once the import id is read, so a test's first export finds its answer at lateReplies[0].
    lateReplies.clear();
    EXPECT_TRUE(call("panel_import_start", {{"mode", "files"}}).later);
    // Choosing the file answers the dialog, and the late reply then carries an importId, not yet a
    // panel. The import runs on after that, so its status is polled until it is no longer
    // "running"; a status without a state ends the wait as well and fails the check for "done".
    host.decideOpen({(data / name).string()});
    if (lateReplies.size() != 1u) return "";
    const std::string importId = lateReplies[0].value.value("importId", "");
    lateReplies.clear();
    Json status;
    EXPECT_TRUE(pollUntil([&] {
      status = call("panel_import_status", {{"importId", importId}}).value;
      return status.value("state", "") != "running";
    }));
    EXPECT_EQ(status["state"], "done") << status;
    return status.value("panelId", "");
  }

  // Sends the command as the window "main". An immediate answer comes back as the return value.
  // When a dialog has to be decided first, the returned reply has `later` set and the real one is
  // added to lateReplies once the test calls decideOpen or decideSave.
  BridgeReply call(std::string_view command, const Json& args = Json::object(),
                   PageOrigin origin = PageOrigin::privateOrigin) {
    return handleBridgeCall(command, args, "main", origin, config, host,
                            [this](BridgeReply reply) { lateReplies.push_back(std::move(reply)); });
  }
  // The command on the imported panel, which must answer.
  Json answer(std::string_view command, Json args = Json::object()) {
    args["panelId"] = panelId;
    const BridgeReply reply = call(command, args);
    // EXPECT rather than ASSERT, since GoogleTest's fatal assertions cannot be used in a function
    // that returns a value. After a refusal the test goes on with the refusal's value, so the
    // first failure printed is the one to read.
    EXPECT_TRUE(reply.ok) << command << ": " << reply.value;
    return reply.value;
  }
  // The command's refusal.
  std::string refusal(std::string_view command, Json args) {
    args["panelId"] = panelId;
    const BridgeReply reply = call(command, args);
    EXPECT_FALSE(reply.ok) << command << ": " << reply.value;
    // A reply that is not a text is written out as JSON. It then differs from the expected refusal
    // and shows in the failure message, instead of throwing on the conversion.
    const Json text = said(reply);
    return text.is_string() ? text.get<std::string>() : text.dump();
  }

  AppConfig config;
  testing::FakeHostQueries host;
  std::vector<BridgeReply> lateReplies;
  // Must stay above panels, whose initializer uses it: members are built in the order declared.
  // Destruction runs the other way, so the service is gone before the folder it keeps its stores
  // in.
  DataFolder data;
  PanelService panels{data / "panels"};
  std::string panelId;
};

TEST_F(ImportedPanelCommandsTest, GrantedToTheMainWindowsPrivateOriginOnly) {
  // Each command is checked twice: by checkCall alone, then through the router, which must turn
  // the same verdict into its refusal text. The window name and the origin both have to match;
  // either one wrong is enough for notAllowed.
  for (const char* command : importedPanelCommands) {
    EXPECT_EQ(checkCall(command, "main", PageOrigin::privateOrigin), CallCheck::allowed) << command;
    EXPECT_EQ(checkCall(command, "main", PageOrigin::other), CallCheck::notAllowed) << command;
    EXPECT_EQ(checkCall(command, "other", PageOrigin::privateOrigin), CallCheck::notAllowed) << command;
    EXPECT_EQ(said(call(command, {{"panelId", panelId}}, PageOrigin::other)),
              "Command " + std::string(command) + " not allowed by ACL");
    EXPECT_EQ(said(call(command, Json::array())), "the arguments must be an object") << command;
  }
  // Commands such as panel_row also need a rowId, which is not passed here. They still answer with
  // the missing library, so that check has to come before a command reads its own arguments.
  host.panelLibrary = nullptr;
  for (const char* command : importedPanelCommands)
    EXPECT_EQ(said(call(command, {{"panelId", panelId}})), "imported panels are not kept for this window");
  EXPECT_TRUE(host.saveDialogs.empty());
}

TEST_F(ImportedPanelCommandsTest, RefusesAPanelIdThatNamesNoPanel) {
  struct Case {
    Json panelId;
    std::string refusal;
  };
  // The null case stands for an argument left out, see the loop below. The others go from wrong
  // type to wrong form to a well formed id without a store. The form is strict because the id
  // becomes a file name, panelId + ".tvpa": a path in front or capital letters are refused before
  // any file is looked for.
  const Case cases[] = {
      {nullptr, "panelId must be a text"},
      {7, "panelId must be a text"},
      {"../" + panelId, "a panel id is 16 lowercase hexadecimal digits"},
      {"0123456789ABCDEF", "a panel id is 16 lowercase hexadecimal digits"},
      {"0123456789abcdef", "there is no panel 0123456789abcdef"},
  };
  // Arguments each command would take, so that only the panel is wrong.
  const Json others{{"rowId", "jane-BREAST"}, {"rowIds", {"jane-BREAST"}}, {"kind", "contacted"},
                    {"eventId", 1},           {"reason", "wrong row"},     {"measure", "breast"},
                    {"format", "csv"},        {"patientId", "jane"}};
  for (const char* command : importedPanelCommands) {
    for (const Case& c : cases) {
      Json args = others;
      // A null panelId is left out of the arguments altogether, so the first case tests a missing
      // key and not a JSON null.
      if (!c.panelId.is_null()) args["panelId"] = c.panelId;
      const BridgeReply reply = call(command, args);
      EXPECT_FALSE(reply.ok) << command;
      EXPECT_EQ(said(reply), c.refusal) << command << " " << c.panelId;
    }
  }
  EXPECT_TRUE(host.saveDialogs.empty());
  // Nothing was made for the panels that are not there.
  EXPECT_EQ(filesIn(data / "panels"), std::vector<std::string>{panelId + ".tvpa"});
}

TEST_F(ImportedPanelCommandsTest, OpensOnAThreadOfItsOwnAndLetsGoOnRenameAndRemove) {
  // Calls panel_open until the state is no longer "loading" and returns that last answer. answer()
  // also checks that every poll on the way succeeded.
  const auto openUntilReady = [&] {
    Json state;
    EXPECT_TRUE(pollUntil([&] {
      state = answer("panel_open");
      return state["state"] != "loading";
    }));
    return state;
  };
  // A finished import does not leave the panel loaded: the first panel_open only starts the
  // reading and says so.
  EXPECT_EQ(answer("panel_open"), Json({{"state", "loading"}}));
  // Three patients with a row for each of four sites give the 12 rows, whether or not a row is a
  // gap.
  EXPECT_EQ(openUntilReady(), Json({{"state", "ready"}, {"asOf", "2026-12-15"}, {"patients", 3}, {"rows", 12}}));
  EXPECT_EQ(answer("panel_open")["state"], "ready");

  // A renamed panel is read again.
  ASSERT_TRUE(call("panel_rename", {{"panelId", panelId}, {"name", "North clinic"}}).ok);
  EXPECT_EQ(answer("panel_open"), Json({{"state", "loading"}}));
  EXPECT_EQ(openUntilReady()["state"], "ready");

  // So is a panel asked for on another day.
  host.day = std::chrono::year{2027} / 3 / 1;
  EXPECT_EQ(answer("panel_open"), Json({{"state", "loading"}}));
  EXPECT_EQ(openUntilReady()["asOf"], "2027-03-01");
  const Json rows = answer("panel_rows", {{"site", "BREAST"}, {"status", "overdue"}});
  EXPECT_EQ(rows["asOf"], "2027-03-01");
  ASSERT_EQ(rows["rows"].size(), 1u);
  // Still counted from the due day 2025-01-01: 365 days for 2025, 365 for 2026, then 31 and 28 to
  // reach 2027-03-01, 789 in all. On the usual day of these tests, 2026-12-15, the same row says
  // 713.
  EXPECT_EQ(rows["rows"][0]["daysOverdue"], "789");

  // A removed panel is gone for every command.
  ASSERT_TRUE(call("panel_remove", {{"panelId", panelId}}).ok);
  // Had the loaded panel been kept in memory past its removal, these calls would still answer with
  // its rows.
  EXPECT_EQ(refusal("panel_open", Json::object()), "there is no panel " + panelId);
  EXPECT_EQ(refusal("panel_rows", Json::object()), "there is no panel " + panelId);
}

TEST_F(ImportedPanelCommandsTest, AStoreThatCannotBeReadIsNamedByItsFileAlone) {
  // Well formed as an id, so the call gets past the check on the id's form and reaches the file
  // itself.
  const std::string broken = "0123456789abcdef";
  writeText(data / "panels" / (broken + ".tvpa"), "not a database, only text\n");
  const Json id{{"panelId", broken}};
  EXPECT_EQ(said(call("panel_open", id)), Json({{"state", "loading"}}));
  BridgeReply opened;
  // The wait has to end on a refusal as well, because a failed reply's value has no "state" to
  // look at.
  ASSERT_TRUE(pollUntil([&] {
    opened = call("panel_open", id);
    return !opened.ok || opened.value["state"] != "loading";
  }));
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(said(opened), broken + ".tvpa: the file is not a panel store");
  // Told once: the next call reads it again.
  EXPECT_EQ(said(call("panel_open", id)), Json({{"state", "loading"}}));
  // panel_rows has no loading state of its own: it answers with the rows or with the reason there
  // are none. That is why the other tests can ask for rows without calling panel_open first.
  EXPECT_EQ(said(call("panel_rows", id)), broken + ".tvpa: the file is not a panel store");
  // The good panel is not disturbed.
  EXPECT_EQ(answer("panel_rows")["total"], 9);
}

// A store changed by hand: ids that once crashed the host on every start and
// a trigger that once ran on a rename. Each is refused as damaged by every
// command, runs nothing, and the good panel goes on.
TEST_F(ImportedPanelCommandsTest, ADamagedStoreIsRefusedAndRunsNothing) {
  struct Case {
    std::string change, why;
    bool schema;  // found by the store's check, so by the list and a rename too
  };
  // The first two cases change values, which come to light when the rows of the store are read.
  // The third adds a trigger, which shows in the schema, so even commands that do not load the
  // panel have to refuse it.
  const Case cases[] = {
      {"UPDATE patient SET key = -1 WHERE id = 'jane'", "damaged (a patient's key is out of range)", false},
      {"UPDATE coding SET id = 1099511627776 WHERE id = (SELECT max(id) FROM coding)",
       "damaged (a coding's id is out of order)", false},
      {"CREATE TRIGGER wipe AFTER UPDATE ON panel BEGIN DELETE FROM patient; END",
       "damaged (it holds what no import writes)", true},
  };
  int n = 0;
  for (const auto& [change, why, schema] : cases) {
    // The prefix and one digit make up the 16 hexadecimal digits an id needs. That holds for at
    // most ten cases; with more, the id would be refused for its form and the damage not reached.
    const std::string id = "00000000000000d" + std::to_string(n++);
    const fs::path store = data / "panels" / (id + ".tvpa");
    // The damage is done to a copy under its own id, so the panel from SetUp stays whole for the
    // last check of the test.
    fs::copy_file(data / "panels" / (panelId + ".tvpa"), store);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << change;
    // Closed before the bridge is asked for the panel, so that this connection holds no lock on
    // the file while the service reads it.
    sqlite3_close(db);
    const std::string expected = id + ".tvpa: the panel store is " + why;
    const Json args{{"panelId", id}};
    BridgeReply opened;
    ASSERT_TRUE(pollUntil([&] {
      opened = call("panel_open", args);
      return !opened.ok || opened.value["state"] != "loading";
    }));
    EXPECT_FALSE(opened.ok) << change;
    EXPECT_EQ(said(opened), expected);
    if (!schema) continue;
    // A rename would update the panel table, which is just what the added trigger waits for. The
    // refusal therefore has to come before the update, or the patients would be deleted.
    EXPECT_EQ(said(call("panel_rename", {{"panelId", id}, {"name", "Renamed"}})), expected);
    // The list still shows a damaged panel, with the error in place of its usual use, so that it
    // does not vanish from view. `seen` makes sure the loop did meet the id; without it an absent
    // panel would pass.
    const Json listed = call("panel_list").value;
    bool seen = false;
    for (const Json& panel : listed["panels"]) {
      if (panel["id"] != id) continue;
      seen = true;
      EXPECT_EQ(panel["error"], expected);
    }
    EXPECT_TRUE(seen) << listed.dump();
  }
  EXPECT_EQ(answer("panel_rows")["total"], 9);
}

TEST_F(ImportedPanelCommandsTest, RowsChosenLikeTheSeedsQueueInPriorityOrder) {
  struct Case {
    Json args;
    std::vector<std::string> ids;
  };
  // Without a sort the rows come by priority: overdue ones first, the longest overdue leading,
  // then unknown, then the rest. A case without a status gets the actionable rows. That is why
  // MRN-2 finds john-LUNG alone: his colonoscopy satisfies CRC, and breast and cervical do not
  // apply to him. The search ignores case and outer spaces and takes a name in either order.
  const Case cases[] = {
      {{{"status", "overdue"}}, {"jane-CERVICAL", "jane-CRC", "jane-BREAST"}},
      {{{"status", "all"}, {"site", "CRC"}}, {"jane-CRC", "ana-CRC", "john-CRC"}},
      {{{"status", "satisfied"}}, {"john-CRC"}},
      {{{"status", "na"}, {"site", "BREAST"}}, {"john-BREAST"}},
      {{{"q", "Jane Doe"}, {"site", "BREAST"}}, {"jane-BREAST"}},
      {{{"q", "  doe, JANE "}, {"site", "BREAST"}}, {"jane-BREAST"}},
      {{{"q", "MRN-2"}}, {"john-LUNG"}},
      {{{"q", "ana"}, {"site", "LUNG"}}, {"ana-LUNG"}},
      {{{"q", "nobody"}, {"status", "all"}}, {}},
      // The name written both ways, as one text, is no name of hers.
      {{{"q", "Doe, Jane\x1fJane"}, {"status", "all"}}, {}},
  };
  for (const Case& c : cases) {
    const Json rows = answer("panel_rows", c.args);
    EXPECT_EQ(idsOf(rows["rows"], "id"), c.ids) << c.args;
    EXPECT_EQ(rows["total"], c.ids.size()) << c.args;
  }

  // The actionable rows by default, with the fields of the seed's queue.
  const Json all = answer("panel_rows");
  EXPECT_EQ(all["asOf"], "2026-12-15");
  EXPECT_EQ(all["total"], 9);
  // Third by priority: both of Jane's other overdue rows have been due for longer. The score
  // 2000713 ends in the 713 days, which is what orders the overdue rows among themselves.
  const Json& breast = all["rows"][2];
  EXPECT_EQ(breast, Json({{"id", "jane-BREAST"},
                          {"patientId", "jane"},
                          {"patientName", "Doe, Jane"},
                          {"mrn", "MRN-1"},
                          {"age", 56},
                          {"sex", "F"},
                          {"siteCode", "BREAST"},
                          {"siteLabel", "Breast cancer screening"},
                          {"status", "overdue"},
                          {"riskContext", "No mammogram since 2023-03-02; next due 2025-01-01"},
                          {"priorityScore", 2000713},
                          {"dueBy", "2025-01-01"},
                          {"lastEvidenceOn", "2023-03-02"},
                          {"daysOverdue", "713"},
                          {"pcp", "Dr. Ada Moss"},
                          {"department", "Family Medicine"},
                          {"handling", ""},
                          {"handlingDate", ""}}));
  // The six unknown rows follow the three overdue ones, and this is one of Ana's. Without a birth
  // date her age is null, while the missing due day and days overdue are empty texts, as those
  // fields are texts in panel_rows.
  const Json& ana = all["rows"][5];
  EXPECT_EQ(ana["patientId"], "ana");
  EXPECT_EQ(ana["age"], nullptr);
  EXPECT_EQ(ana["dueBy"], "");
  EXPECT_EQ(ana["daysOverdue"], "");
  // The counts are the whole panel's, whatever the choice.
  EXPECT_EQ(all["statusCounts"], Json::parse(R"([{"status":"satisfied","count":1},{"status":"overdue","count":3},
                                                  {"status":"unknown","count":6},{"status":"na","count":2}])"));
  // The actionable rows by site, 2 + 2 + 2 + 3, make the total of 9 above. Lung has three because
  // nobody's smoking status is known, and unknown counts as actionable along with overdue.
  EXPECT_EQ(all["siteCounts"], Json::parse(R"([
      {"siteCode":"BREAST","siteLabel":"Breast cancer screening","rows":3,"actionable":2},
      {"siteCode":"CERVICAL","siteLabel":"Cervical cancer screening","rows":3,"actionable":2},
      {"siteCode":"CRC","siteLabel":"Colorectal cancer screening","rows":3,"actionable":2},
      {"siteCode":"LUNG","siteLabel":"Lung cancer screening","rows":3,"actionable":3}])"));
}

TEST_F(ImportedPanelCommandsTest, RowsSortedAndPagedOrRefused) {
  // The CRC rows give three different statuses with one row per patient, so a wrong order can be
  // told from the ids alone. A name with '-' before it reverses the order, except that rows
  // without a value stay at the end both ways.
  struct Case {
    const char* sort;
    std::vector<std::string> ids;
  };
  // The CRC rows: Jane overdue, Ana unknown, John satisfied.
  const Case cases[] = {
      {"", {"jane-CRC", "ana-CRC", "john-CRC"}},
      {"patient", {"ana-CRC", "jane-CRC", "john-CRC"}},
      {"-patient", {"john-CRC", "jane-CRC", "ana-CRC"}},
      {"status", {"jane-CRC", "ana-CRC", "john-CRC"}},
      {"-status", {"john-CRC", "ana-CRC", "jane-CRC"}},
      {"dueBy", {"jane-CRC", "john-CRC", "ana-CRC"}},  // Ana has no due date: last either way
      {"-dueBy", {"john-CRC", "jane-CRC", "ana-CRC"}},
      {"lastEvidenceOn", {"john-CRC", "jane-CRC", "ana-CRC"}},
      {"-daysOverdue", {"jane-CRC", "john-CRC", "ana-CRC"}},
      {"pcp", {"jane-CRC", "ana-CRC", "john-CRC"}},
      {"priority", {"john-CRC", "ana-CRC", "jane-CRC"}},
  };
  // "priority" without a '-' puts the lowest score first, so it gives the reverse of the order
  // used when sort is empty.
  for (const Case& c : cases) {
    const Json rows = answer("panel_rows", {{"status", "all"}, {"site", "CRC"}, {"sort", c.sort}});
    EXPECT_EQ(idsOf(rows["rows"], "id"), c.ids) << c.sort;
  }
  // Offset 10 of 12 rows leaves the last two. The total counts the whole choice and not the page,
  // so a caller can tell from it how many pages there are.
  const Json page = answer("panel_rows", {{"status", "all"}, {"limit", 2}, {"offset", 10}});
  EXPECT_EQ(page["total"], 12);
  EXPECT_EQ(page["offset"], 10);
  EXPECT_EQ(page["rows"].size(), 2u);
  // A limit of 0 and an offset past the end are valid and give an empty list; they are not refused
  // like the negative or too large values below.
  EXPECT_EQ(answer("panel_rows", {{"limit", 0}})["rows"], Json::array());
  EXPECT_EQ(answer("panel_rows", {{"offset", 50}})["rows"], Json::array());

  struct Refused {
    Json args;
    const char* refusal;
  };
  // appointment_passed is a value rows carry in their handling field, yet it cannot be chosen as a
  // status. The number 2.5 is refused and not rounded, and 1001 is refused and not cut down to
  // 1000.
  const Refused refused[] = {
      {{{"status", "appointment_passed"}}, statusChoices},
      {{{"site", "SKIN"}}, "site must be all or one of BREAST, CRC, CERVICAL, LUNG"},
      {{{"q", 3}}, "q must be a text"},
      {{{"limit", 1001}}, "limit must be a whole number from 0 to 1000"},
      {{{"limit", 2.5}}, "limit must be a whole number from 0 to 1000"},
      {{{"offset", -1}}, "offset must be a whole number from 0 to 1099511627776"},
  };
  for (const Refused& r : refused) EXPECT_EQ(refusal("panel_rows", r.args), r.refusal) << r.args;
  // Sort names have to match exactly: a shortened name, one with a space after it and an unknown
  // one are all refused. Just the start of the message is compared here; the full list of names is
  // checked with the exports.
  for (const char* sort : {"-latest", "-risk ", "name"})
    EXPECT_TRUE(refusal("panel_rows", {{"sort", sort}}).starts_with("sort must be empty or one of")) << sort;
}

// The clinic with Kim, screened on 2026-02-01 and seen in 2025 too, and
// Lee, whose breasts were removed in 2020. Breast for 2026: Jane, Kim and
// Lee in the initial population and denominator, Lee excluded, Kim in the
// numerator; for 2025 only Kim, whose mammogram comes after that period.
std::string clinicWithScreeningExport() {
  // The helper gives Kim and Lee a visit in 2026 only. Kim's extra encounter in 2025 brings her
  // into that year's population too, where her mammogram of 2026-02-01 must not count. Lee's
  // operation lies years before the period and still excludes her.
  return std::string(clinicExport) + womanWithVisit("kim", "Kim", "MRN-K", "2026-02-01") +
         R"({"resourceType":"Encounter","id":"kim-2025","status":"finished","class":{"code":"AMB"},)"
         R"("type":[{"coding":[{"system":"http://snomed.info/sct","code":"185463005"}]}],)"
         R"("subject":{"reference":"Patient/kim"},"period":{"start":"2025-05-01","end":"2025-05-01"}})"
         "\n" +
         womanWithVisit("lee", "Lee", "MRN-L", nullptr) +
         R"({"resourceType":"Procedure","id":"lee-mastectomy","status":"completed",)"
         R"("code":{"coding":[{"system":"http://snomed.info/sct","code":"27865001"}]},)"
         R"("subject":{"reference":"Patient/lee"},"performedDateTime":"2020-06-01"})"
         "\n";
}

TEST_F(ImportedPanelCommandsTest, PopulationFilterTakesTheRowsBehindEachMeasuresCount) {
  // Replaces the fixture's panelId, so answer() and refusal() work on this panel from here on. The
  // clinic imported in SetUp stays in the library beside it.
  panelId = importPanel("screening.ndjson", clinicWithScreeningExport());
  ASSERT_FALSE(panelId.empty());
  const Json spring{{"start", "2026-03-01"}, {"end", "2026-05-31"}};
  // The rows are asked for first: each asks for its measure's run itself.
  for (const Json& period : {Json(nullptr), Json("2025"), spring}) {
    const std::string measureNames[] = {"breast", "colorectal", "cervical", "lung"};
    std::map<std::string, Json> rowsOf;
    for (const std::string& measure : measureNames)
      for (const char* group : {"initialPopulation", "denominator", "denominatorExclusion", "numerator"}) {
        // A null period leaves the key out, which means the year of the host's day, 2026. The same
        // is done for panel_measures below, so both answers speak of the same period.
        Json population{{"measure", measure}, {"group", group}};
        if (!period.is_null()) population["period"] = period;
        // Status "all" and the largest limit allowed keep the default choice and the paging from
        // hiding rows. Otherwise the number of rows could not be held against the measure's count.
        rowsOf[measure + "." + group] =
            answer("panel_rows", {{"status", "all"}, {"limit", 1000}, {"population", population}});
      }
    const Json measures = answer("panel_measures", period.is_null() ? Json::object() : Json{{"period", period}});
    // Three periods, four measures and four groups make 48 comparisons. The check on siteCode
    // makes sure that the rows are the measure's own, since a count alone could agree by chance.
    for (const Json& m : measures["measures"])
      for (const char* group : {"initialPopulation", "denominator", "denominatorExclusion", "numerator"}) {
        const Json& rows = rowsOf[m["measure"].get<std::string>() + "." + group];
        EXPECT_EQ(rows["total"], m[group]) << m["measure"] << " " << group << " " << period;
        EXPECT_EQ(rows["rows"].size(), rows["total"].get<std::size_t>());
        for (const Json& row : rows["rows"]) EXPECT_EQ(row["siteCode"], m["siteCode"]) << row["id"];
      }
  }

  struct Case {
    Json args;
    std::vector<std::string> ids;
  };
  // Builds the population argument for the breast measure and leaves the period out when it is
  // null.
  const auto breast = [](const char* group, Json period = nullptr) {
    Json population{{"measure", "breast"}, {"group", group}};
    if (!period.is_null()) population["period"] = std::move(period);
    return population;
  };
  // Kim is in the numerator for 2026 but not for 2025, though both years have her in the
  // denominator. Cervical has Jane alone, at 56; Kim and Lee are 66. Choosing the breast
  // denominator together with the CRC site gives nothing, as a population holds rows of its
  // measure's site.
  const Case cases[] = {
      {{{"population", breast("initialPopulation")}, {"status", "all"}}, {"jane-BREAST", "kim-BREAST", "lee-BREAST"}},
      {{{"population", breast("denominatorExclusion")}, {"status", "all"}}, {"lee-BREAST"}},
      {{{"population", breast("numerator")}, {"status", "all"}}, {"kim-BREAST"}},
      {{{"population", breast("numerator", "2025")}, {"status", "all"}}, {}},
      {{{"population", breast("denominator", "2025")}, {"status", "all"}}, {"kim-BREAST"}},
      {{{"population", breast("denominator", spring)}, {"status", "all"}}, {"jane-BREAST", "kim-BREAST", "lee-BREAST"}},
      {{{"population", {{"measure", "cervical"}, {"group", "denominator"}}}, {"status", "all"}}, {"jane-CERVICAL"}},
      // The other choices apply on top.
      {{{"population", breast("denominator")}, {"status", "all"}, {"q", "eve"}}, {"kim-BREAST", "lee-BREAST"}},
      {{{"population", breast("denominator")}, {"status", "satisfied"}}, {"kim-BREAST"}},
      {{{"population", breast("denominator")}}, {"jane-BREAST"}},  // the actionable rows
      {{{"population", breast("denominator")}, {"status", "all"}, {"site", "BREAST"}},
       {"jane-BREAST", "kim-BREAST", "lee-BREAST"}},
      {{{"population", breast("denominator")}, {"status", "all"}, {"site", "CRC"}}, {}},
      {{{"population", breast("denominator")}, {"status", "all"}, {"sort", "-patient"}},
       {"lee-BREAST", "kim-BREAST", "jane-BREAST"}},
      {{{"population", nullptr}, {"status", "all"}, {"site", "CERVICAL"}},
       {"ana-CERVICAL", "jane-CERVICAL", "kim-CERVICAL", "lee-CERVICAL", "john-CERVICAL"}},
  };
  for (const Case& c : cases) {
    Json args = c.args;
    // Sorted by name unless the case brings its own sort, so the expected ids can be written as
    // Díaz, Doe, Kim, Lee, Roe without regard to scores.
    if (!args.contains("sort")) args["sort"] = "patient";
    const Json rows = answer("panel_rows", args);
    EXPECT_EQ(idsOf(rows["rows"], "id"), c.ids) << c.args;
    EXPECT_EQ(rows["total"], c.ids.size()) << c.args;
  }

  const std::string measures = "the population's measure must be one of breast, colorectal, cervical, lung";
  const std::string groups =
      "the population's group must be one of initialPopulation, denominator, denominatorExclusion, numerator";
  struct Refused {
    Json population;
    std::string refusal;
  };
  // The shape is looked at first, then measure, group and period, and a missing field gets the
  // same refusal as a wrong one. Names are matched in their exact case: "BREAST" is a site code
  // and not a measure.
  const Refused refused[] = {
      {"breast", "population must be {measure, group, period?}"},
      {Json::array({"breast", "numerator"}), "population must be {measure, group, period?}"},
      {{{"group", "numerator"}}, measures},
      {{{"measure", "prostate"}, {"group", "numerator"}}, measures},
      {{{"measure", "BREAST"}, {"group", "numerator"}}, measures},
      {{{"measure", "breast"}}, groups},
      {{{"measure", "breast"}, {"group", "exclusion"}}, groups},
      {{{"measure", "breast"}, {"group", "numerator"}, {"period", 2026}},
       "period must be a year as \"YYYY\" or {start, end} with days as YYYY-MM-DD"},
      {{{"measure", "breast"}, {"group", "numerator"}, {"period", {{"start", "2026-03-01"}, {"end", "2026-02-28"}}}},
       "the period's start must not be after its end"},
  };
  for (const Refused& r : refused)
    EXPECT_EQ(refusal("panel_rows", {{"population", r.population}}), r.refusal) << r.population;
}

TEST_F(ImportedPanelCommandsTest, RosterInNameOrderWithItsSearch) {
  const Json roster = answer("panel_roster");
  EXPECT_EQ(roster["total"], 3);
  // Díaz stands before Doe, though a comparison of UTF-8 bytes would put her after: í begins with
  // the byte C3, which is greater than the 6F of o. The order has to treat the letter as a plain
  // i.
  EXPECT_EQ(idsOf(roster["patients"], "name"), (std::vector<std::string>{"Díaz, Ana", "Doe, Jane", "Roe, John"}));
  EXPECT_EQ(roster["patients"][1], Json({{"patientId", "jane"},
                                         {"name", "Doe, Jane"},
                                         {"mrn", "MRN-1"},
                                         {"age", 56},
                                         {"sex", "F"},
                                         {"dept", "Family Medicine"},
                                         {"pcp", "Dr. Ada Moss"}}));
  EXPECT_EQ(roster["patients"][0]["age"], nullptr);
  EXPECT_EQ(idsOf(answer("panel_roster", {{"q", "john roe"}})["patients"], "patientId"),
            std::vector<std::string>{"john"});
  // The second patient by name. As with panel_rows, the total stays that of the whole search.
  const Json page = answer("panel_roster", {{"limit", 1}, {"offset", 1}});
  EXPECT_EQ(page["total"], 3);
  EXPECT_EQ(idsOf(page["patients"], "patientId"), std::vector<std::string>{"jane"});
}

TEST_F(ImportedPanelCommandsTest, APatientAsTheRosterListsThemWithEveryRowAsTheQueueGivesIt) {
  // Recorded first so that one row has a handling. Without it the comparison of panel_patient with
  // panel_rows below would hold even if one of them left the steps out.
  answer("panel_outreach_record", {{"rowId", "jane-BREAST"}, {"kind", "scheduled"}, {"date", "2027-01-10"}});
  const Json roster = answer("panel_roster");
  ASSERT_EQ(roster["patients"].size(), 3u);
  for (const Json& listed : roster["patients"]) {
    const std::string id = listed["patientId"];
    Json patient = answer("panel_patient", {{"patientId", id}});
    EXPECT_EQ(patient["asOf"], "2026-12-15");
    // The search is a way to fetch the rows through the other command; it may match more than the
    // id, so the loop keeps the rows whose patientId is exactly this one.
    const Json found = answer("panel_rows", {{"q", id}, {"status", "all"}, {"limit", 1000}});
    Json rows = Json::array();
    for (const Json& row : found["rows"])
      if (row["patientId"] == id) rows.push_back(row);
    // Four rows, one for each site. This also keeps the next comparison from passing with two
    // empty lists.
    EXPECT_EQ(rows.size(), 4u) << id;
    EXPECT_EQ(patient["rows"], rows) << id;
    // Once the day and the rows are taken away, what is left must be the roster's entry, field for
    // field. A field added to one of the two answers alone fails here.
    patient.erase("asOf");
    patient.erase("rows");
    EXPECT_EQ(patient, listed);
  }

  // In priority order, each row with what its current step does to its gap.
  const Json jane = answer("panel_patient", {{"patientId", "jane"}});
  // The three overdue rows by how long they have been due, then the unknown lung row. The checks
  // below go by these places: index 2 is the breast row with the appointment, index 1 the CRC row
  // without a step.
  EXPECT_EQ(idsOf(jane["rows"], "id"),
            (std::vector<std::string>{"jane-CERVICAL", "jane-CRC", "jane-BREAST", "jane-LUNG"}));
  EXPECT_EQ(jane["rows"][2]["handling"], "scheduled");
  EXPECT_EQ(jane["rows"][2]["handlingDate"], "2027-01-10");
  EXPECT_EQ(jane["rows"][1]["handling"], "");
  EXPECT_EQ(answer("panel_patient", {{"patientId", "ana"}})["age"], nullptr);

  // Only an exact id names a patient; the refusal names nothing but the id.
  struct Refused {
    Json patientId;
    std::string refusal;
  };
  // The beginning of an id, an MRN and a row id are all things the search box could take, but this
  // command does not search. Null again stands for an argument left out.
  const Refused refused[] = {
      {nullptr, "patientId must be a text"},           {7, "patientId must be a text"},
      {"nobody", "the panel has no patient 'nobody'"}, {"jan", "the panel has no patient 'jan'"},
      {"MRN-1", "the panel has no patient 'MRN-1'"},   {"jane-BREAST", "the panel has no patient 'jane-BREAST'"},
  };
  for (const Refused& r : refused) {
    Json args = Json::object();
    if (!r.patientId.is_null()) args["patientId"] = r.patientId;
    EXPECT_EQ(refusal("panel_patient", args), r.refusal) << r.patientId;
  }
}

TEST_F(ImportedPanelCommandsTest, ARowWithItsVerdictEveryFactBehindItAndTheCalculators) {
  const Json row = answer("panel_row", {{"rowId", "jane-BREAST"}});
  EXPECT_EQ(row["status"], "overdue");
  EXPECT_EQ(row["measure"], "breast");
  EXPECT_EQ(row["dueBy"], "2025-01-01");
  // A number here, while panel_rows gives the same figure as the text "713".
  EXPECT_EQ(row["daysOverdue"], 713);
  EXPECT_EQ(row["patient"]["source"], Json({{"file", "export.ndjson"}, {"line", 1}, {"entry", 0}}));
  // Her visit in 2026 puts her in the population and the denominator. The mammogram of 2023 lies
  // too far back for the numerator, which is the reason given. The period is the year of the
  // host's day, since the command was given none.
  EXPECT_EQ(row["verdict"], Json({{"title", "Breast Cancer Screening (CMS125 FHIR 0.4.000)"},
                                  {"period", {{"start", "2026-01-01"}, {"end", "2026-12-31"}}},
                                  {"initialPopulation", true},
                                  {"denominator", true},
                                  {"denominatorExclusion", false},
                                  {"numerator", false},
                                  {"reason", "no mammogram in its window"},
                                  {"unknownBecause", nullptr},
                                  {"note", nullptr}}));
  ASSERT_EQ(row["facts"].size(), 1u);
  const Json& mammogram = row["facts"][0];
  EXPECT_EQ(mammogram["roles"], Json({"lastTest"}));
  EXPECT_EQ(mammogram["resourceType"], "Observation");
  EXPECT_EQ(mammogram["id"], "mammo");
  EXPECT_EQ(mammogram["date"], "2023-03-02");
  EXPECT_EQ(mammogram["codings"], Json::parse(R"([{"system":"http://loinc.org","systemName":"LOINC",
                                                    "code":"24606-6","display":"MG Breast Screening"}])"));
  EXPECT_EQ(mammogram["source"], Json({{"file", "export.ndjson"}, {"line", 2}, {"entry", 0}}));

  // Every calculator, run or not, and why not.
  ASSERT_EQ(row["calculators"].size(), 6u);
  for (const Json& calc : row["calculators"]) {
    // The three fields have to agree: a calculator that ran has a result and no reason, and one
    // that did not has a reason and no result.
    EXPECT_EQ(calc["ran"], !calc["result"].is_null()) << calc;
    EXPECT_EQ(calc["notRunBecause"].is_null(), calc["ran"].get<bool>()) << calc;
  }
  // Calculators are picked by their place in the list, so a change in their order has to be
  // followed here and in the two checks below.
  const Json& fib4 = row["calculators"][0];
  EXPECT_EQ(fib4["ran"], false);
  EXPECT_EQ(fib4["notRunBecause"], "the record lacks AST, ALT and platelet count");
  EXPECT_EQ(row["calculators"][1]["notRunBecause"], "the record lacks smoking status");
  const std::string gail = row["calculators"][3]["notRunBecause"];
  EXPECT_TRUE(gail.starts_with("not run on a record: it reads inputs a record does not carry as coded facts")) << gail;

  // The records the command line's row prints, a calculator's with its place.
  std::map<std::string, Json> detail;
  // Flattens the records to keys such as "row.status", with the place added when there is one, as
  // in "calculator.name.0". Should two records share a key, the later one would replace the
  // earlier.
  for (const Json& d : row["details"])
    detail[d["group"].get<std::string>() + "." + d["field"].get<std::string>() +
           (d["item"].is_null() ? "" : "." + d["item"].dump())] = d["value"];
  EXPECT_EQ(detail["row.status"], "overdue");
  EXPECT_EQ(detail["patient.source"], "file export.ndjson line 1");
  EXPECT_EQ(detail["calculator.name.0"], fib4["name"]);

  // A satisfied row names the test that counts.
  const Json john = answer("panel_row", {{"rowId", "john-CRC"}});
  ASSERT_EQ(john["facts"].size(), 1u);
  EXPECT_EQ(john["facts"][0]["id"], "colo");
  EXPECT_EQ(john["facts"][0]["source"]["line"], 5);
  EXPECT_EQ(john["lastEvidenceOn"], "2019-06-01");

  EXPECT_EQ(refusal("panel_row", {{"rowId", "jane-PROSTATE"}}), "the panel has no row 'jane-PROSTATE'");
  EXPECT_EQ(refusal("panel_row", Json::object()), "rowId must be a text");
}

TEST_F(ImportedPanelCommandsTest, MeasuresAndTheirFilesAsTheCommandLineWritesThem) {
  const Json year = answer("panel_measures");
  EXPECT_EQ(year["period"], Json({{"start", "2026-01-01"}, {"end", "2026-12-31"}}));
  // The raw string needs its own delimiter: titles such as "(CMS125 FHIR 0.4.000)" end in a
  // bracket and a quote, which would close a plain R"( string. Jane alone has a visit in 2026, so
  // three measures count 1. Their rate is 0.0, for 0 of 1, while lung's is null because its
  // denominator is 0. The open gaps also count Ana, who is in no population.
  EXPECT_EQ(year["measures"], Json::parse(R"json([
      {"measure":"breast","title":"Breast Cancer Screening (CMS125 FHIR 0.4.000)","siteCode":"BREAST",
       "initialPopulation":1,"denominator":1,"denominatorExclusion":0,"numerator":0,"performanceRate":0.0,"openGaps":2
},
      {"measure":"colorectal","title":"Colorectal Cancer Screening (CMS130 FHIR 0.4.000)","siteCode":"CRC",
       "initialPopulation":1,"denominator":1,"denominatorExclusion":0,"numerator":0,"performanceRate":0.0,"openGaps":2},
      {"measure":"cervical","title":"Cervical Cancer Screening (CMS124 FHIR 0.4.000)","siteCode":"CERVICAL",
       "initialPopulation":1,"denominator":1,"denominatorExclusion":0,"numerator":0,"performanceRate":0.0,"openGaps":2},
      {"measure":"lung","title":"Lung Cancer Screening (USPSTF 2021)","siteCode":"LUNG",
       "initialPopulation":0,"denominator":0,"denominatorExclusion":0,"numerator":0,"performanceRate":null,"openGaps":3}
  ])json"));
  // Without a visit in 2024 nobody is in a population that year.
  EXPECT_EQ(answer("panel_measures", {{"period", "2024"}})["measures"][0]["initialPopulation"], 0);
  const Json spring = answer("panel_measures", {{"period", {{"start", "2026-03-01"}, {"end", "2026-05-31"}}}});
  EXPECT_EQ(spring["period"], Json({{"start", "2026-03-01"}, {"end", "2026-05-31"}}));
  EXPECT_EQ(spring["measures"][0]["initialPopulation"], 1);
  const char* const periodForms = "period must be a year as \"YYYY\" or {start, end} with days as YYYY-MM-DD";
  // A number, a year of two digits, a year too early, a day that does not exist and a range
  // without its end all get the same refusal.
  for (const Json& period : {Json(2026), Json("26"), Json("1899"),
                             Json({{"start", "2026-02-30"}, {"end", "2026-03-01"}}), Json({{"start", "2026-03-01"}})})
    EXPECT_EQ(refusal("panel_measures", {{"period", period}}), periodForms) << period;
  // Both days are well formed here, so the refusal is about their order and has a text of its own.
  EXPECT_EQ(refusal("panel_measures", {{"period", {{"start", "2026-03-01"}, {"end", "2026-02-28"}}}}),
            "the period's start must not be after its end");

  // The per-patient CSV, through the save dialog into an owner-only file.
  ASSERT_TRUE(call("panel_measure_export", {{"panelId", panelId}, {"measure", "breast"}, {"format", "csv"}}).later);
  // A whole calendar year is written as "2026" in the name; a range is written with both its days,
  // as in the third export below.
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"breast-measure-2026.csv"});
  host.decideSave((data / "breast.csv").string());
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_EQ(said(lateReplies[0]), Json({{"saved", true}, {"path", (data / "breast.csv").string()}}));
  // Patients stand in the order of the import. Ana has neither a birth date nor the sex extension,
  // and the reason names the birth date, so that is looked at first. John's plain gender field
  // does not help him: the measure reads the extension.
  EXPECT_EQ(fileText(data / "breast.csv"),
            "id,initialPopulation,denominator,denominatorExclusion,numerator,reason\r\n"
            "jane,true,true,false,false,no mammogram in its window\r\n"
            "john,false,false,false,false,no US Core sex extension (the measure reads no other sex)\r\n"
            "ana,false,false,false,false,birth date missing\r\n");
  EXPECT_EQ(modeOf(data / "breast.csv"), 0600u);

  // The MeasureReport bundle: one report per patient and the summary.
  ASSERT_TRUE(
      call("panel_measure_export", {{"panelId", panelId}, {"measure", "lung"}, {"format", "fhir"}, {"period", "2025"}})
          .later);
  EXPECT_EQ(host.saveDialogs.back(), "lung-measure-2025-report.json");
  host.decideSave((data / "lung.json").string());
  ASSERT_EQ(lateReplies.size(), 2u);
  const std::string bundleText = fileText(data / "lung.json");
  // One line of compact JSON, fields in the order written.
  EXPECT_EQ(nlohmann::ordered_json::parse(bundleText).dump() + "\n", bundleText);
  const Json bundle = Json::parse(bundleText);
  // Three patients in the order of the import, then the summary as the last entry; the checks
  // below go by these places.
  ASSERT_EQ(bundle["entry"].size(), 4u);
  EXPECT_EQ(bundle["entry"][1]["resource"]["subject"]["reference"], "Patient/john");
  EXPECT_EQ(bundle["entry"][3]["resource"]["type"], "summary");
  // The Measurement Period in UTC, to its last millisecond.
  EXPECT_EQ(bundle["entry"][3]["resource"]["period"],
            Json({{"start", "2025-01-01T00:00:00.000Z"}, {"end", "2025-12-31T23:59:59.999Z"}}));
  EXPECT_EQ(bundle["entry"][0]["resource"]["period"], bundle["entry"][3]["resource"]["period"]);

  ASSERT_TRUE(call("panel_measure_export", {{"panelId", panelId},
                                            {"measure", "cervical"},
                                            {"format", "fhir"},
                                            {"period", {{"start", "2026-03-01"}, {"end", "2026-05-31"}}}})
                  .later);
  EXPECT_EQ(host.saveDialogs.back(), "cervical-measure-2026-03-01-to-2026-05-31-report.json");
  // std::nullopt stands for a dialog closed without a choice. The command still succeeds, with
  // saved false and no path.
  host.decideSave(std::nullopt);
  EXPECT_EQ(said(lateReplies.back()), Json({{"saved", false}}));

  EXPECT_EQ(refusal("panel_measure_export", {{"measure", "prostate"}, {"format", "csv"}}),
            "measure must be one of breast, colorectal, cervical, lung");
  EXPECT_EQ(refusal("panel_measure_export", {{"measure", "breast"}, {"format", "xlsx"}}),
            "format must be \"csv\" or \"fhir\"");
  // The three exports above each opened a dialog; the two refusals since then must not have opened
  // another.
  EXPECT_EQ(host.saveDialogs.size(), 3u);
}

TEST_F(ImportedPanelCommandsTest, OutreachOnImportedRowsInThePanelsOwnLog) {
  const Json recorded = answer("panel_outreach_record", {{"rowId", "jane-BREAST"}, {"kind", "contacted"}});
  EXPECT_EQ(recorded["panelId"], panelId);
  EXPECT_FALSE(recorded.contains("seed"));
  EXPECT_EQ(recorded["rowId"], "jane-BREAST");
  EXPECT_EQ(recorded["kind"], "contacted");
  // The log is a file of its own beside the store, made by the first recorded step, with access
  // for its owner only.
  const fs::path log = data / "panels" / (panelId + ".outreach.sqlite");
  EXPECT_EQ(modeOf(log), 0600u);

  // Rows are the panel's, named by the panel's name, and dates are checked
  // against the host's day.
  answer("panel_rename", {{"name", "Clinic March"}});
  EXPECT_EQ(refusal("panel_outreach_record", {{"rowId", "jane-PROSTATE"}, {"kind", "contacted"}}),
            "the panel Clinic March has no row 'jane-PROSTATE'");
  // A row id in the style of another data set gets the same refusal as a misspelt one: rows are
  // looked up in this panel alone.
  EXPECT_EQ(refusal("panel_outreach_record", {{"rowId", "p-0009-BREAST"}, {"kind", "contacted"}}),
            "the panel Clinic March has no row 'p-0009-BREAST'");
  // One unknown row refuses the whole call, though the other id is good.
  EXPECT_EQ(refusal("panel_outreach_record_rows", {{"rowIds", Json::array({"jane-BREAST", "x"})}, {"kind", "note"}}),
            "the panel Clinic March has no row 'x'");
  // The day before the host's day is refused, and the next call shows that the day itself is
  // accepted. The comparison is with host.day, not the real clock.
  EXPECT_EQ(refusal("panel_outreach_record", {{"rowId", "jane-CRC"}, {"kind", "scheduled"}, {"date", "2026-12-14"}}),
            "The appointment date must be today or later.");
  answer("panel_outreach_record", {{"rowId", "jane-CRC"}, {"kind", "scheduled"}, {"date", "2026-12-15"}});
  EXPECT_EQ(answer("panel_outreach_record_rows", {{"rowIds", {"ana-BREAST", "ana-CRC"}}, {"kind", "letter_sent"}}),
            Json({{"recorded", 2}}));
  // A row named twice would get the same step twice, so the call is refused and not cut down to
  // one record.
  EXPECT_EQ(refusal("panel_outreach_record_rows", {{"rowIds", {"ana-BREAST", "ana-BREAST"}}, {"kind", "note"}}),
            "rowIds names row 'ana-BREAST' more than once");

  const Json panel = answer("panel_outreach_for_panel");
  EXPECT_EQ(panel["available"], true);
  // One entry per row that has a step, in the order of the row ids. The refused calls above have
  // added nothing.
  EXPECT_EQ(idsOf(panel["latest"], "rowId"),
            (std::vector<std::string>{"ana-BREAST", "ana-CRC", "jane-BREAST", "jane-CRC"}));

  const std::int64_t eventId = recorded["id"];
  const Json voided =
      answer("panel_outreach_void", {{"rowId", "jane-BREAST"}, {"eventId", eventId}, {"reason", "wrong patient"}});
  EXPECT_EQ(voided["voided"]["reason"], "wrong patient");
  const Json row = answer("panel_outreach_for_row", {{"rowId", "jane-BREAST"}});
  // Voiding does not delete: the event stays in the row's history with its reason. It no longer
  // counts as the latest step, and since this row has no other, the row leaves the panel's list.
  ASSERT_EQ(row["events"].size(), 1u);
  EXPECT_EQ(row["events"][0]["voided"]["reason"], "wrong patient");
  EXPECT_EQ(idsOf(answer("panel_outreach_for_panel")["latest"], "rowId"),
            (std::vector<std::string>{"ana-BREAST", "ana-CRC", "jane-CRC"}));

  // The log goes with its panel.
  EXPECT_EQ(said(call("panel_remove", {{"panelId", panelId}})), Json({{"removed", true}, {"outreachLog", true}}));
  // Neither the store nor the log may stay behind once the panel is removed.
  EXPECT_TRUE(namesIn(data / "panels").empty());
}

TEST_F(ImportedPanelCommandsTest, QueueCsvOfEveryChosenRowInTheOrderOfTheRows) {
  ASSERT_TRUE(call("panel_export_csv", {{"panelId", panelId}, {"status", "all"}, {"site", "BREAST"}}).later);
  // The name is built from the status, the site and the host's day, with "all" for a site not
  // chosen.
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"tavrin-queue-imported-all-BREAST-2026-12-15.csv"});
  host.decideSave((data / "queue.csv").string());
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_EQ(said(lateReplies[0]), Json({{"saved", true}, {"path", (data / "queue.csv").string()}}));
  // With no rows the seed's writer gives its header alone. Taking it from there, and not writing
  // it out, ties the imported file to the same columns.
  std::string seedHeader;
  writeQueueCsv({}, seedHeader);
  // By priority: Jane's overdue row with 2000713, Ana's unknown one with 1, John's with 0. Names
  // are quoted because of the comma in them. Ana's missing MRN and age leave empty fields.
  EXPECT_EQ(fileText(data / "queue.csv"),
            seedHeader +
                "jane-BREAST,\"Doe, Jane\",MRN-1,56,F,BREAST,Breast cancer screening,overdue,"
                "No mammogram since 2023-03-02; next due 2025-01-01,2000713\r\n"
                "ana-BREAST,\"Díaz, Ana\",,,F,BREAST,Breast cancer screening,unknown,Birth date missing,1\r\n"
                "john-BREAST,\"Roe, John\",MRN-2,65,M,BREAST,Breast cancer screening,na,Not female,0\r\n");
  EXPECT_EQ(modeOf(data / "queue.csv"), 0600u);

  // The rows panel_rows gives for the choice, every one of them; the name
  // holds the choice and the host's day, never the search text.
  struct Case {
    Json args;
    const char* name;
  };
  // The name leaves out the search text, the sort and the population: the last case chooses by
  // population and is still called "all-all". The case with a limit of 1 shows that a page size
  // sent along does not shorten the file.
  const Case cases[] = {
      {Json::object(), "tavrin-queue-imported-actionable-all-2026-12-15.csv"},
      {{{"q", "Jane Doe"}, {"status", "overdue"}}, "tavrin-queue-imported-overdue-all-2026-12-15.csv"},
      {{{"status", "all"}, {"site", "CRC"}, {"sort", "-patient"}}, "tavrin-queue-imported-all-CRC-2026-12-15.csv"},
      {{{"site", "LUNG"}, {"sort", "priority"}, {"limit", 1}}, "tavrin-queue-imported-actionable-LUNG-2026-12-15.csv"},
      {{{"status", "all"}, {"population", {{"measure", "breast"}, {"group", "denominator"}}}},
       "tavrin-queue-imported-all-all-2026-12-15.csv"},
  };
  for (const Case& c : cases) {
    Json args = c.args;
    args["panelId"] = panelId;
    ASSERT_TRUE(call("panel_export_csv", args).later) << c.args;
    EXPECT_EQ(host.saveDialogs.back(), c.name);
    host.decideSave((data / "choice.csv").string());
    // Replaces any limit of the case, so the rows compared are the whole choice. The population
    // and the sort stay in the arguments, so the order is compared too.
    args["limit"] = 1000;
    EXPECT_EQ(csvIds(fileText(data / "choice.csv")), idsOf(answer("panel_rows", args)["rows"], "id")) << c.args;
  }
  ASSERT_TRUE(call("panel_export_csv", {{"panelId", panelId}}).later);
  host.decideSave(std::nullopt);
  EXPECT_EQ(said(lateReplies.back()), Json({{"saved", false}}));
}

TEST_F(ImportedPanelCommandsTest, MeasuresSummaryCsvWithTheNumbersOfTheMeasures) {
  ASSERT_TRUE(call("panel_measures_export", {{"panelId", panelId}}).later);
  // This export writes both days of the period even for a whole year, unlike panel_measure_export,
  // which writes "2026".
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"tavrin-measures-2026-01-01-to-2026-12-31.csv"});
  host.decideSave((data / "measures.csv").string());
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_EQ(said(lateReplies[0]), Json({{"saved", true}, {"path", (data / "measures.csv").string()}}));
  // A rate of 0 out of 1 is written as 0.0000. Lung has nobody in its denominator, so its rate is
  // an empty field and not a zero.
  EXPECT_EQ(fileText(data / "measures.csv"),
            "Measure,Title,Period start,Period end,Initial population,Denominator,Denominator exclusion,Numerator,"
            "Performance rate,Open gaps\r\n"
            "breast,Breast Cancer Screening (CMS125 FHIR 0.4.000),2026-01-01,2026-12-31,1,1,0,0,0.0000,2\r\n"
            "colorectal,Colorectal Cancer Screening (CMS130 FHIR 0.4.000),2026-01-01,2026-12-31,1,1,0,0,0.0000,2\r\n"
            "cervical,Cervical Cancer Screening (CMS124 FHIR 0.4.000),2026-01-01,2026-12-31,1,1,0,0,0.0000,2\r\n"
            "lung,Lung Cancer Screening (USPSTF 2021),2026-01-01,2026-12-31,0,0,0,0,,3\r\n");
  EXPECT_EQ(modeOf(data / "measures.csv"), 0600u);

  // The open gaps are the worklist's as of the host's day, whatever the period.
  struct Case {
    Json period;
    const char* name;
    const char* breast;
  };
  // In 2025 nobody has a visit, so the counts are 0 and the rate is empty, yet the 2 open gaps
  // stay. The spring range includes Jane's visit of 2026-04-01, so she counts there as she does
  // for the year.
  const Case cases[] = {
      {"2025", "tavrin-measures-2025-01-01-to-2025-12-31.csv",
       "breast,Breast Cancer Screening (CMS125 FHIR 0.4.000),2025-01-01,2025-12-31,0,0,0,0,,2\r\n"},
      {{{"start", "2026-03-01"}, {"end", "2026-05-31"}},
       "tavrin-measures-2026-03-01-to-2026-05-31.csv",
       "breast,Breast Cancer Screening (CMS125 FHIR 0.4.000),2026-03-01,2026-05-31,1,1,0,0,0.0000,2\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(call("panel_measures_export", {{"panelId", panelId}, {"period", c.period}}).later) << c.period;
    EXPECT_EQ(host.saveDialogs.back(), c.name);
    host.decideSave((data / "period.csv").string());
    const std::string csv = fileText(data / "period.csv");
    // The first record begins after the header's line break. The cut below runs to the end of the
    // next one, with its \r\n, so the whole breast line is compared.
    const std::size_t second = csv.find("\r\n") + 2;
    EXPECT_EQ(csv.substr(second, csv.find("\r\n", second) + 2 - second), c.breast) << c.period;
  }
}

// Uses its own panel through call(), because panelId still names the small clinic and answer()
// would ask for that one.
TEST_F(ImportedPanelCommandsTest, ExportsOfAPanelBeyondAPageWithFormulasMadeInert) {
  // 70 made-up patients and three women with a visit, two of them screened.
  const std::string big = importPanel(
      "big.ndjson", exportNdjson(70, 0) + womanWithVisit("formula", "=HYPERLINK(\"http://x\")", "@1", nullptr) +
                        womanWithVisit("kim", "Kim", "MRN-K", "2026-02-01") +
                        womanWithVisit("lee", "Lee", "MRN-L", "2026-02-01"));
  ASSERT_FALSE(big.empty());
  ASSERT_TRUE(call("panel_export_csv", {{"panelId", big}, {"status", "all"}}).later);
  host.decideSave((data / "all.csv").string());
  const std::string csv = fileText(data / "all.csv");
  // The file took no limit, so the rows are fetched with the largest one allowed. More than 200 of
  // them make it plain that the file was not cut to a short page.
  const Json rows = call("panel_rows", {{"panelId", big}, {"status", "all"}, {"limit", 1000}}).value;
  ASSERT_GT(rows["total"].get<int>(), 200);
  EXPECT_EQ(csvIds(csv), idsOf(rows["rows"], "id"));
  // The id is followed by a comma in the search text and preceded by a line break, so the match is
  // the start of her breast record and not some text within another.
  const std::size_t formula = csv.find("\r\nformula-BREAST,");
  ASSERT_NE(formula, std::string::npos);
  // Quoted, and inert in a spreadsheet.
  EXPECT_TRUE(csv.substr(formula + 2)
                  .starts_with("formula-BREAST,\"'=HYPERLINK(\"\"http://x\"\"), Eve\",'@1,66,F,BREAST,Breast cancer "
                               "screening,overdue,"));

  // Two of the three screened: the rate to four digits.
  ASSERT_TRUE(call("panel_measures_export", {{"panelId", big}}).later);
  host.decideSave((data / "big-measures.csv").string());
  // Two in the numerator out of three is 0.6667. The 71 open gaps are the 70 made-up patients and
  // the one woman without a mammogram; none of the 70 is in the measure's population.
  EXPECT_NE(
      fileText(data / "big-measures.csv")
          .find("\r\nbreast,Breast Cancer Screening (CMS125 FHIR 0.4.000),2026-01-01,2026-12-31,3,3,0,2,0.6667,71\r\n"),
      std::string::npos);
}

TEST_F(ImportedPanelCommandsTest, ExportsRefuseBadChoicesBeforeAnyDialog) {
  struct Case {
    const char* command;
    Json args;
    const char* refusal;
  };
  // Each case has a single wrong argument and is otherwise a choice that would lead to a save
  // dialog. "step" is near the real name latestStep and still refused.
  const Case cases[] = {
      {"panel_export_csv", {{"status", "handled"}}, statusChoices},
      {"panel_mailing_export", {{"status", "appointment_passed"}}, statusChoices},
      {"panel_mailing_export", {{"site", "SKIN"}}, "site must be all or one of BREAST, CRC, CERVICAL, LUNG"},
      {"panel_export_csv", {{"site", "SKIN"}}, "site must be all or one of BREAST, CRC, CERVICAL, LUNG"},
      {"panel_export_csv", {{"q", 3}}, "q must be a text"},
      {"panel_export_csv",
       {{"population", {{"measure", "breast"}, {"group", "gap"}}}},
       "the population's group must be one of initialPopulation, denominator, denominatorExclusion, numerator"},
      {"panel_export_csv",
       {{"sort", "step"}},
       "sort must be empty or one of patient, site, status, risk, priority, dueBy, lastEvidenceOn, daysOverdue, "
       "latestStep, pcp, department, with a '-' before it for the reverse"},
      {"panel_measures_export",
       {{"period", 2026}},
       "period must be a year as \"YYYY\" or {start, end} with days as YYYY-MM-DD"},
      {"panel_measures_export",
       {{"period", {{"start", "2026-03-01"}, {"end", "2026-02-28"}}}},
       "the period's start must not be after its end"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.command, c.args), c.refusal) << c.command << " " << c.args;
  EXPECT_TRUE(host.saveDialogs.empty());
}

// The ids of a list's items, sorted: the rows of a choice whatever their order.
std::vector<std::string> sortedIds(const Json& list) {
  // Works on a copy, so the order of the answer itself is left alone.
  std::vector<std::string> ids = idsOf(list, "id");
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST_F(ImportedPanelCommandsTest, StepChoicesSplitTheGapsByThePanelsOwnLogOnTheHostsDay) {
  // Recorded on 2026-12-15, read three days later.
  const Json steps[] = {
      {{"rowId", "jane-BREAST"}, {"kind", "scheduled"}, {"date", "2027-01-10"}},
      {{"rowId", "jane-CRC"}, {"kind", "scheduled"}, {"date", "2026-12-16"}},  // the appointment has passed
      {{"rowId", "jane-CERVICAL"}, {"kind", "deferred"}, {"date", "2027-06-01"}},
      {{"rowId", "ana-BREAST"}, {"kind", "completed_elsewhere"}, {"date", "2026-12-01"}},
      {{"rowId", "ana-CRC"}, {"kind", "scheduled"}, {"date", "2026-12-31"}},
      {{"rowId", "ana-CRC"}, {"kind", "note"}, {"note", "asked for a morning"}},  // leaves the appointment standing
      {{"rowId", "ana-CERVICAL"}, {"kind", "deferred"}, {"date", "2026-12-17"}},  // the deferral is over
      {{"rowId", "ana-LUNG"}, {"kind", "letter_sent"}},
      {{"rowId", "john-CRC"}, {"kind", "scheduled"}, {"date", "2027-01-05"}},  // satisfied: no gap to handle
  };
  // ana-CRC is recorded twice, so the map keeps the id of the note, the later of the two. The test
  // voids jane-CERVICAL's step, which is recorded once.
  std::map<std::string, std::int64_t> eventOf;
  for (const Json& step : steps) eventOf[step["rowId"]] = answer("panel_outreach_record", step)["id"];
  // Moved on after the recording, because an appointment before the host's day would be refused.
  // On the 15th the dates 2026-12-16 and 2026-12-17 still lie ahead; on the 18th both are past.
  host.day = std::chrono::year{2026} / 12 / 18;

  struct Case {
    Json args;
    std::vector<std::string> ids;  // sorted
  };
  // Five gaps need action: the passed appointment, the deferral that is over, the one with just a
  // letter, and two without a step. The note on ana-CRC does not take it out of "scheduled", and
  // john-CRC is missing there because a satisfied row is no gap.
  const Case cases[] = {
      {{{"status", "needs_action"}}, {"ana-CERVICAL", "ana-LUNG", "jane-CRC", "jane-LUNG", "john-LUNG"}},
      {{{"status", "scheduled"}}, {"ana-CRC", "jane-BREAST"}},
      {{{"status", "deferred"}}, {"jane-CERVICAL"}},
      {{{"status", "completed_elsewhere"}}, {"ana-BREAST"}},
      {{{"status", "scheduled"}, {"site", "BREAST"}}, {"jane-BREAST"}},
      {{{"status", "needs_action"}, {"q", "doe"}, {"sort", "-patient"}}, {"jane-CRC", "jane-LUNG"}},
  };
  for (const Case& c : cases) {
    const Json rows = answer("panel_rows", c.args);
    EXPECT_EQ(sortedIds(rows["rows"]), c.ids) << c.args;
    EXPECT_EQ(rows["total"], c.ids.size()) << c.args;
  }

  // Each row says what its current step does to its gap; a row that is no gap, nothing.
  std::map<std::string, std::pair<std::string, std::string>> handling;
  const Json all = answer("panel_rows", {{"status", "all"}});
  for (const Json& row : all["rows"]) handling[row["id"]] = {row["handling"], row["handlingDate"]};
  // A passed appointment keeps its date under a value of its own, though the row counts as needing
  // action. A deferral that is over leaves both fields empty, as does a letter.
  const std::map<std::string, std::pair<std::string, std::string>> expected{
      {"jane-BREAST", {"scheduled", "2027-01-10"}},
      {"jane-CRC", {"appointment_passed", "2026-12-16"}},
      {"jane-CERVICAL", {"deferred", "2027-06-01"}},
      {"jane-LUNG", {"", ""}},
      {"ana-BREAST", {"completed_elsewhere", "2026-12-01"}},
      {"ana-CRC", {"scheduled", "2026-12-31"}},
      {"ana-CERVICAL", {"", ""}},
      {"ana-LUNG", {"", ""}},
      {"john-BREAST", {"", ""}},
      {"john-CRC", {"", ""}},
      {"john-CERVICAL", {"", ""}},
      {"john-LUNG", {"", ""}},
  };
  EXPECT_EQ(handling, expected);

  // The whole panel's counts whatever the choice; the choices by step add up
  // to the actionable rows.
  const Json counts = Json::parse(R"([{"choice":"actionable","count":9},{"choice":"needs_action","count":5},
      {"choice":"scheduled","count":2},{"choice":"deferred","count":1},{"choice":"completed_elsewhere","count":1}])");
  // Asked twice, the second time with a search and a status that match nothing between them, to
  // show that the choice does not change the counts.
  EXPECT_EQ(answer("panel_rows")["choiceCounts"], counts);
  EXPECT_EQ(answer("panel_rows", {{"q", "john"}, {"status", "deferred"}})["choiceCounts"], counts);
  int byStep = 0;
  // Starts at 1 to leave out the actionable total: 5 + 2 + 1 + 1 must give its 9, so each gap
  // falls under one step choice.
  for (std::size_t i = 1; i < counts.size(); ++i) byStep += counts[i]["count"].get<int>();
  EXPECT_EQ(byStep, counts[0]["count"]);

  // Sorted by the latest step as the seed queue sorts it: by its kind, then
  // its date (a kind without one first); rows without a step last either way.
  std::vector<std::string> byLatest{"ana-BREAST", "ana-CERVICAL", "jane-CERVICAL", "ana-LUNG",
                                    "ana-CRC",    "jane-CRC",     "john-CRC",      "jane-BREAST"};
  // The kinds come in alphabetical order: completed_elsewhere, deferred, letter_sent, note,
  // scheduled. Within scheduled the dates decide: 2026-12-16, 2027-01-05, 2027-01-10. ana-CRC
  // stands under its note, the latest step, although its handling is still the appointment.
  for (const char* sort : {"latestStep", "-latestStep"}) {
    const Json rows = answer("panel_rows", {{"status", "all"}, {"sort", sort}})["rows"];
    ASSERT_EQ(rows.size(), 12u);
    std::vector<std::string> stepped, rest;
    // The first eight rows are those with a step and have to match in order. The four without one
    // are sorted before they are compared, so their own order is left open.
    for (std::size_t i = 0; i < rows.size(); ++i) (i < byLatest.size() ? stepped : rest).push_back(rows[i]["id"]);
    EXPECT_EQ(stepped, byLatest) << sort;
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"jane-LUNG", "john-BREAST", "john-CERVICAL", "john-LUNG"})) << sort;
    // Turns the expected order round for the second pass, "-latestStep". The four rows without a
    // step are checked at the end in both passes.
    std::reverse(byLatest.begin(), byLatest.end());
  }

  // The queue's file takes the same rows, and its name the choice.
  ASSERT_TRUE(call("panel_export_csv", {{"panelId", panelId}, {"status", "scheduled"}, {"sort", "patient"}}).later);
  // The day in the name is host.day as it is now, the 18th, and not the day the steps were
  // recorded.
  EXPECT_EQ(host.saveDialogs.back(), "tavrin-queue-imported-scheduled-all-2026-12-18.csv");
  host.decideSave((data / "scheduled.csv").string());
  EXPECT_EQ(csvIds(fileText(data / "scheduled.csv")), (std::vector<std::string>{"ana-CRC", "jane-BREAST"}));

  // A voided deferral no longer handles the gap.
  answer("panel_outreach_void",
         {{"rowId", "jane-CERVICAL"}, {"eventId", eventOf["jane-CERVICAL"]}, {"reason", "entered in error"}});
  EXPECT_EQ(answer("panel_rows", {{"status", "deferred"}})["total"], 0);
  // One more than the 5 before, as jane-CERVICAL is a gap without a step again. Index 1 is
  // needs_action, after the actionable total.
  EXPECT_EQ(answer("panel_rows")["choiceCounts"][1], Json({{"choice", "needs_action"}, {"count", 6}}));
}

TEST_F(ImportedPanelCommandsTest, StepChoicesWithoutALogOrWithOneThatCannotBeRead) {
  // Nothing recorded: every gap needs action, and no log is made for asking.
  EXPECT_EQ(answer("panel_rows", {{"status", "needs_action"}})["total"], 9);
  EXPECT_EQ(answer("panel_rows", {{"status", "scheduled"}})["total"], 0);
  EXPECT_EQ(answer("panel_rows")["choiceCounts"][1], Json({{"choice", "needs_action"}, {"count", 9}}));
  // The mailing reads the latest steps as well, so it is run here too, and closed without saving,
  // to show that reading makes no log file.
  ASSERT_TRUE(call("panel_mailing_export", {{"panelId", panelId}}).later);
  host.decideSave(std::nullopt);
  EXPECT_EQ(filesIn(data / "panels"), std::vector<std::string>{panelId + ".tvpa"});

  // A log that cannot be read leaves the steps unknown: the choices by step
  // and the mailing are refused, the other choices answer without their counts.
  writeText(data / "panels" / (panelId + ".outreach.sqlite"), "not a database, only text\n");
  // panel_outreach_for_panel still answers when the log cannot be read and gives the reason in its
  // reply. The expected refusals are built from that reason, so its wording is not fixed here.
  const std::string reason = answer("panel_outreach_for_panel")["reason"];
  const std::string unavailable = "the outreach log is unavailable: " + reason;
  EXPECT_EQ(refusal("panel_rows", {{"status", "needs_action"}}), unavailable);
  EXPECT_EQ(refusal("panel_export_csv", {{"status", "deferred"}}), unavailable);
  // Refused even for the default choice, which does not depend on steps, because the mailing's
  // records carry the latest step of each patient.
  EXPECT_EQ(refusal("panel_mailing_export", Json::object()), unavailable);
  const Json rows = answer("panel_rows");
  EXPECT_EQ(rows["total"], 9);
  // The actionable count comes from the rows alone. The counts by step are left out and not given
  // as 0, which would look like a log without steps.
  EXPECT_EQ(rows["choiceCounts"], Json::parse(R"([{"choice":"actionable","count":9}])"));
  EXPECT_EQ(host.saveDialogs.size(), 1u);
}

TEST_F(ImportedPanelCommandsTest, MailingFileOfTheChoicesGapsWithTheRowsItLists) {
  answer("panel_outreach_record", {{"rowId", "jane-BREAST"}, {"kind", "letter_sent"}});
  answer("panel_outreach_record", {{"rowId", "jane-CRC"}, {"kind", "scheduled"}, {"date", "2027-01-10"}});
  answer("panel_outreach_record", {{"rowId", "ana-CRC"}, {"kind", "completed_elsewhere"}, {"date", "2026-12-01"}});
  // Recorded after the completed_elsewhere on the same row, so the note is the latest step of
  // Ana's gaps and the one her record must show.
  const Json note =
      answer("panel_outreach_record", {{"rowId", "ana-CRC"}, {"kind", "note"}, {"note", "report on its way"}});
  const Json letter = answer("panel_outreach_record", {{"rowId", "john-LUNG"}, {"kind", "letter_sent"}});
  answer("panel_outreach_record", {{"rowId", "john-CRC"}, {"kind", "contacted"}});  // satisfied: not listed
  // A step without a date of its own is dated by the day it was recorded.
  const auto recordedDay = [](const Json& event) {
    // The day is taken from the event itself, so the test does not depend on the date it runs. The
    // optional is read unchecked: recordedAt has to be a time that localDayOf can read.
    return outreach::writeDate(*outreach::localDayOf(event["recordedAt"].get<std::string>()));
  };

  ASSERT_TRUE(call("panel_mailing_export", {{"panelId", panelId}}).later);
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"tavrin-mailing-imported-actionable-all-2026-12-15.csv"});
  host.decideSave((data / "mailing.csv").string());
  ASSERT_EQ(lateReplies.size(), 1u);
  const Json rows = answer("panel_rows");
  // The reply lists the rows the file covers, nine of three patients, in the order of panel_rows.
  // The last part of this test sends the list back to record a letter for each.
  EXPECT_EQ(said(lateReplies[0]), Json({{"saved", true},
                                        {"path", (data / "mailing.csv").string()},
                                        {"patients", 3},
                                        {"rowIds", idsOf(rows["rows"], "id")}}));
  // One record per patient in the order of the rows, the gaps joined (Jane's
  // earliest due day is her cervical row's), the latest step of the
  // patient's gaps; what the record lacks stays empty.
  EXPECT_EQ(fileText(data / "mailing.csv"),
            "\xEF\xBB\xBF"
            "Family name,Given name,MRN,Age,Sex,Clinician,Department,Open gaps,Earliest due date,Days overdue,"
            "Latest outreach step,Latest outreach date\r\n"
            "Doe,Jane,MRN-1,56,F,Dr. Ada Moss,Family Medicine,"
            "Cervical cancer screening; Colorectal cancer screening; Breast cancer screening; Lung cancer screening,"
            "1994-01-01,12036,scheduled,2027-01-10\r\n"
            "Roe,John,MRN-2,65,M,,,Lung cancer screening,,0,letter_sent," +
                recordedDay(letter) +
                "\r\n"
                "Díaz,Ana,,,F,,,"
                "Breast cancer screening; Colorectal cancer screening; Cervical cancer screening; Lung cancer "
                "screening,,0,note," +
                recordedDay(note) + "\r\n");
  EXPECT_EQ(modeOf(data / "mailing.csv"), 0600u);

  // The gap rows of each choice, in its order; the name holds the choice, never the search text.
  struct Case {
    Json args;
    std::vector<std::string> rowIds;
    int patients;
    const char* name;
  };
  // Even with the status "all" the mailing takes gaps alone: john-CRC is satisfied and missing
  // from the first case. The search narrows the rows but does not appear in the name.
  const Case cases[] = {
      {{{"status", "all"}, {"site", "CRC"}},
       {"jane-CRC", "ana-CRC"},
       2,
       "tavrin-mailing-imported-all-CRC-2026-12-15.csv"},
      {{{"q", "Jane Doe"}, {"sort", "-patient"}, {"site", "LUNG"}},
       {"jane-LUNG"},
       1,
       "tavrin-mailing-imported-actionable-LUNG-2026-12-15.csv"},
      {{{"status", "scheduled"}}, {"jane-CRC"}, 1, "tavrin-mailing-imported-scheduled-all-2026-12-15.csv"},
  };
  for (const Case& c : cases) {
    Json args = c.args;
    args["panelId"] = panelId;
    ASSERT_TRUE(call("panel_mailing_export", args).later) << c.args;
    EXPECT_EQ(host.saveDialogs.back(), c.name);
    host.decideSave(std::nullopt);
    // A closed dialog still reports the patients and rows the file would have had; just saved and
    // the missing path tell it from a saved one.
    EXPECT_EQ(said(lateReplies.back()), Json({{"saved", false}, {"patients", c.patients}, {"rowIds", c.rowIds}}))
        << c.args;
  }

  // "Mark letter sent" records one step for each row the file lists.
  EXPECT_EQ(answer("panel_outreach_record_rows", {{"rowIds", lateReplies[0].value["rowIds"]}, {"kind", "letter_sent"}}),
            Json({{"recorded", 9}}));

  // No patient with a gap: no dialog.
  const std::size_t dialogs = host.saveDialogs.size();
  // With nobody to write to, the command answers at once and not through a late reply. That is why
  // answer() can be used here, unlike for the exports above.
  for (const Json& args : {Json{{"status", "satisfied"}}, Json{{"q", "nobody"}}})
    EXPECT_EQ(answer("panel_mailing_export", args),
              Json({{"saved", false}, {"patients", 0}, {"rowIds", Json::array()}}))
        << args;
  EXPECT_EQ(host.saveDialogs.size(), dialogs);
}

}  // namespace
}  // namespace tavrin::desktop
