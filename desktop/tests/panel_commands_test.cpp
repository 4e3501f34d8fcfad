// The panel commands through the bridge's router: granted to the main
// window's private origin only, the import started by the open dialog and
// followed by polling, one import at a time.
#include <gtest/gtest.h>

#include "bridge/command_router.h"
#include "bridge_said.h"
#include "fake_host_queries.h"
#include "panel_fixture.h"
#include "panels/panel_id.h"
#include "panels/panel_service.h"

namespace tavrin::desktop {
namespace {

using namespace panel_testing;
using Json = nlohmann::json;

// The members are built top to bottom: data must precede panels, which puts its folder inside it,
// and on the way down panels goes before data deletes the temporary folder. A test points
// host.panelLibrary at panels itself, so that the first test can call the commands before a
// library is set.
class PanelCommandsTest : public ::testing::Test {
 protected:
  BridgeReply call(std::string_view command, const Json& args = Json::object(),
                   PageOrigin origin = PageOrigin::privateOrigin) {
    // A command that needs the user's choice returns at once with later set, and its real answer
    // comes through this callback. Collecting those answers lets a test count them as well as read
    // them.
    return handleBridgeCall(command, args, "main", origin, config, host,
                            [this](BridgeReply reply) { lateReplies.push_back(std::move(reply)); });
  }
  // Starts an import of `path` through the dialog; the import's id.
  std::string startImport(const fs::path& path, const char* mode) {
    // Answers from earlier dialogs are dropped, so that the size check below counts only the
    // answer to this one.
    lateReplies.clear();
    const BridgeReply asked = call("panel_import_start", {{"mode", mode}});
    EXPECT_TRUE(asked.later) << asked.value;
    // The choice stands for the user's click. The size is checked right after it with no polling,
    // so the late answer has to arrive within this call.
    host.decideOpen({path.string()});
    EXPECT_EQ(lateReplies.size(), 1u);
    // The expectation above does not stop the helper, so an empty list has to be caught here
    // before its first element is read. The caller then gets an empty id.
    if (lateReplies.empty() || !lateReplies[0].ok) return "";
    EXPECT_EQ(lateReplies[0].value["started"], true);
    return lateReplies[0].value.value("importId", "");
  }
  // The import's status once it has ended.
  Json ended(const std::string& importId) {
    Json status;
    // A status object without a state reads as "" and ends the wait, just as done, failed and
    // cancelled do. If the state stays running, pollUntil gives up after a minute and the last
    // status is returned.
    EXPECT_TRUE(pollUntil([&] {
      status = call("panel_import_status", {{"importId", importId}}).value;
      return status.value("state", "") != "running";
    }));
    return status;
  }
  AppConfig config;
  testing::FakeHostQueries host;
  std::vector<BridgeReply> lateReplies;
  DataFolder data;
  PanelService panels{data / "panels"};
};

const char* const panelCommands[] = {"panel_list",          "panel_import_start", "panel_import_status",
                                     "panel_import_cancel", "panel_rename",       "panel_remove"};

// The loop runs before a library is set. The refusals for the other origin and the other window
// still speak of the ACL, so permission is decided before the library is looked for.
TEST_F(PanelCommandsTest, AnsweredForTheMainWindowsPrivateOriginFromItsLibraryOnly) {
  for (const char* command : panelCommands) {
    // All six commands get the same arguments, though panel_rename, for one, needs others. They
    // still answer with the missing library, which is therefore checked before the arguments.
    EXPECT_EQ(said(call(command, {{"mode", "folder"}})), "imported panels are not kept for this window") << command;
    EXPECT_EQ(said(call(command, Json::object(), PageOrigin::other)),
              "Command " + std::string(command) + " not allowed by ACL");
    EXPECT_EQ(said(handleBridgeCall(command, Json::object(), "other", PageOrigin::privateOrigin, config, host)),
              "Command " + std::string(command) + " not allowed by ACL");
  }
  host.panelLibrary = &panels;
  EXPECT_EQ(said(call("panel_list")), Json({{"panels", Json::array()}}));
  EXPECT_EQ(said(call("panel_list", Json::array())), "the arguments must be an object");
  // The loop called panel_import_start without a library and with callers that are not allowed,
  // and none of those calls may have shown a dialog.
  EXPECT_TRUE(host.openDialogs.empty());
  // The library's folder is made when the service starts.
  EXPECT_EQ(modeOf(data / "panels"), 0700u);
}

TEST_F(PanelCommandsTest, AnImportAfterTheOpenDialogBecomesAPanelToRenameAndRemove) {
  host.panelLibrary = &panels;
  // A missing mode, an unknown text and a number get the same refusal, and get it at once rather
  // than after a dialog.
  for (const Json& args : {Json::object(), Json{{"mode", "file"}}, Json{{"mode", 1}}}) {
    const BridgeReply refused = call("panel_import_start", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(said(refused), "mode must be \"files\" or \"folder\"");
  }
  EXPECT_TRUE(host.openDialogs.empty());

  // Cancelled in the dialog: nothing starts.
  EXPECT_TRUE(call("panel_import_start", {{"mode", "files"}}).later);
  // The first dialog is still undecided here. The second request is answered directly, so it adds
  // neither a dialog nor a late reply.
  EXPECT_EQ(said(call("panel_import_start", {{"mode", "files"}})), "an open dialog is already open");
  // An empty choice is how the dialog reports a cancel. It still has to be answered, with started
  // false, or the page would wait for good.
  host.decideOpen({});
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_EQ(said(lateReplies[0]), Json({{"started", false}}));

  fs::create_directory(data / "clinic export");
  writeText(data / "clinic export" / "all.ndjson",
            exportNdjson(3, 2) + R"({"resourceType":"Observation","id":"bad","status":"final"})" + "\n");
  const std::string importId = startImport(data / "clinic export", "folder");
  // The cancelled dialog and this one are recorded. The request refused in between left no trace.
  EXPECT_EQ(host.openDialogs, (std::vector<OpenChoice>{OpenChoice::files, OpenChoice::folder}));
  EXPECT_TRUE(isPanelId(importId)) << importId;

  const Json status = ended(importId);
  ASSERT_EQ(status["state"], "done") << status;
  const std::string panelId = status["panelId"];
  EXPECT_TRUE(isPanelId(panelId));
  EXPECT_EQ(status["bytesRead"], status["bytesTotal"]);
  EXPECT_EQ(status["patients"], 3);
  const Json& summary = status["summary"];
  EXPECT_EQ(summary["files"], Json({"clinic export/all.ndjson"}));
  EXPECT_EQ(summary["patients"], 3);
  // The 9 are 3 patients and 6 observations; the skipped line is counted in skippedCount instead.
  EXPECT_EQ(summary["resources"], 9);
  EXPECT_EQ(summary["stored"], Json::parse(R"([{"type":"Patient","count":3},{"type":"Observation","count":6}])"));
  EXPECT_EQ(summary["skippedCount"], 1);
  ASSERT_EQ(summary["skipped"].size(), 1u);
  EXPECT_EQ(summary["skipped"][0]["file"], "clinic export/all.ndjson");
  EXPECT_EQ(summary["skipped"][0]["line"], 10);
  // The export dates observation o on March 10 + o % 10, so two observations a patient give the
  // 10th and the 11th.
  EXPECT_EQ(summary["firstDay"], "2024-03-10");
  EXPECT_EQ(summary["lastDay"], "2024-03-11");
  // The page learns the files' names and nothing of where they are.
  EXPECT_EQ(status.dump().find(data.path().string()), std::string::npos) << status;
  EXPECT_FALSE(status.contains("error"));
  // Cancelling an import that has ended is no error: it answers false, and the panel is still
  // listed below.
  EXPECT_EQ(said(call("panel_import_cancel", {{"importId", importId}})), Json({{"cancelling", false}}));
  EXPECT_EQ(said(call("panel_import_status", {{"importId", "0000000000000000"}})), "importId names no import");
  EXPECT_EQ(said(call("panel_import_status")), "importId must be a text");

  const Json listed = call("panel_list").value;
  ASSERT_EQ(listed["panels"].size(), 1u);
  const Json& entry = listed["panels"][0];
  EXPECT_EQ(entry["id"], panelId);
  // The panel takes its first name from the folder that was chosen, not from the file in it.
  EXPECT_EQ(entry["name"], "clinic export");
  EXPECT_EQ(entry["patients"], 3);
  EXPECT_EQ(entry["resources"], 9);
  EXPECT_EQ(entry["firstDay"], "2024-03-10");
  EXPECT_FALSE(entry.contains("error"));

  const BridgeReply renamed = call("panel_rename", {{"panelId", panelId}, {"name", "North clinic"}});
  ASSERT_TRUE(renamed.ok) << renamed.value;
  EXPECT_EQ(renamed.value["name"], "North clinic");
  // The entry belongs to the list fetched before the rename, so this compares the import time from
  // before with the one after.
  EXPECT_EQ(renamed.value["importedAt"], entry["importedAt"]);
  EXPECT_EQ(said(call("panel_rename", {{"panelId", panelId}, {"name", "two\nlines"}})),
            "the name must not hold control characters");
  EXPECT_EQ(said(call("panel_rename", {{"panelId", panelId}})), "name must be a text");
  // The id inside is a real one, so only the form of the whole text can cause this refusal.
  EXPECT_EQ(said(call("panel_remove", {{"panelId", "../" + panelId}})),
            "a panel id is 16 lowercase hexadecimal digits");
  EXPECT_EQ(call("panel_list").value["panels"][0]["name"], "North clinic");

  EXPECT_EQ(said(call("panel_remove", {{"panelId", panelId}})), Json({{"removed", true}, {"outreachLog", false}}));
  EXPECT_EQ(said(call("panel_list")), Json({{"panels", Json::array()}}));
}

TEST_F(PanelCommandsTest, OneImportAtATimeAndACancelLeavesNothing) {
  host.panelLibrary = &panels;
  // The file holds 4000 * (1 + 29) = 120,000 resources, so that the import is still running when
  // the second start and the cancel reach it.
  writeText(data / "large.ndjson", exportNdjson(4000, 29));
  const std::string importId = startImport(data / "large.ndjson", "files");
  EXPECT_EQ(host.openDialogs, std::vector<OpenChoice>{OpenChoice::files});
  // While it runs no other starts, and no dialog shows.
  EXPECT_EQ(said(call("panel_import_start", {{"mode", "files"}})), "an import is already running");
  EXPECT_EQ(host.openDialogs.size(), 1u);

  // The answer says only that the cancel was taken up. The import ends later on its own, which is
  // why the status is polled before the folder is examined.
  EXPECT_EQ(said(call("panel_import_cancel", {{"importId", importId}})), Json({{"cancelling", true}}));
  const Json status = ended(importId);
  EXPECT_EQ(status["state"], "cancelled");
  EXPECT_FALSE(status.contains("panelId"));
  EXPECT_FALSE(status.contains("summary"));
  EXPECT_EQ(said(call("panel_list")), Json({{"panels", Json::array()}}));
  EXPECT_TRUE(namesIn(data / "panels").empty());

  // A failed import says why, naming the file only.
  writeText(data / "notes.json", "shopping list\n");
  // This start is accepted only because the cancelled import has ended, so it also shows that a
  // cancel frees the way for the next import.
  const Json failed = ended(startImport(data / "notes.json", "files"));
  EXPECT_EQ(failed["state"], "failed");
  EXPECT_TRUE(failed["error"].get<std::string>().starts_with("notes.json is not JSON")) << failed;
  EXPECT_TRUE(namesIn(data / "panels").empty());
}

}  // namespace
}  // namespace tavrin::desktop
