/*
 * Sends command names and JSON arguments through handleBridgeCall and checks the replies, what
 * reaches the fake host and what is written to disk. The fixture's call() supplies the window
 * label, by default the private origin, and a sink that gathers late replies. A command that needs
 * the save dialog returns a reply marked later; the test then plays the user with host.decideSave,
 * and the outcome lands in lateReplies. Outreach tests must first lend the host a log opened in a
 * temporary folder. The last two tests check the script that carries the key and the one that
 * settles a call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/bridge_scripts.h"
#include "bridge/command_router.h"
#include "bridge/url_validation.h"
#include "bridge_said.h"
#include "fake_host_queries.h"
#include "outreach/outreach_service.h"

namespace tavrin::desktop {
namespace {

// GoogleTest builds the fixture anew for each test, so what a test sets in host, such as day or
// outreachLog, does not carry over.
class CommandRouterTest : public ::testing::Test {
 protected:
  AppConfig config;
  testing::FakeHostQueries host;
  // Tests pass an origin only to show that a page from elsewhere is refused. args may also be an
  // array, which some tests use as malformed arguments.
  BridgeReply call(std::string_view command, const nlohmann::json& args = nlohmann::json::object(),
                   PageOrigin origin = PageOrigin::privateOrigin) {
    // The sink can run long after this call has returned, when the dialog is decided, so it
    // captures the fixture and no local variable.
    return handleBridgeCall(command, args, "main", origin, config, host,
                            [this](BridgeReply reply) { lateReplies.push_back(std::move(reply)); });
  }
  // Replies that came through the sink, in order of arrival. The reply that call() returns is not
  // added here.
  std::vector<BridgeReply> lateReplies;
};

// Gives each test a folder of its own on disk; the outreach tests use it too, for their database.
class ExportSaveCsvTest : public CommandRouterTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-export-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable string, and pattern holds the
    // real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  // Runs even after a failed ASSERT in the test body. A log opened there is a local variable, so
  // it is already destroyed when its files are removed.
  void TearDown() override { std::filesystem::remove_all(folder); }
  BridgeReply exportCall(nlohmann::json args) { return call("export_save_csv", args); }
  std::string read(const std::string& path) {
    // Binary mode leaves the \r\n line ends of a CSV as they were written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder;
};

TEST_F(CommandRouterTest, AnswersApplicationAndWindowQueries) {
  EXPECT_EQ(said(call("plugin:app|name")), "Tavrin Health");
  EXPECT_EQ(said(call("plugin:app|identifier")), "health.tavrin.desktop");
  EXPECT_EQ(said(call("plugin:app|version")), "0.1.0");
  EXPECT_EQ(said(call("plugin:window|title")), "Tavrin Health");
  // Comparing the dump pins the text as well as the values: nlohmann's objects keep their keys
  // sorted, so height comes before width.
  EXPECT_EQ(call("plugin:window|inner_size").value.dump(), R"({"height":900,"width":1440})");
  EXPECT_EQ(said(call("plugin:window|scale_factor")), 1.5);
  EXPECT_EQ(call("plugin:window|get_all_windows").value.dump(), R"(["main"])");
  EXPECT_EQ(call("plugin:window|primary_monitor").value["size"]["width"], 1920);
}

// The page's today is the host's day, the one the outreach dates are checked
// against, whether or not the window keeps an outreach log.
TEST_F(CommandRouterTest, AnswersTheHostsDay) {
  // The second day has a one-digit month and day, which pins the zero padding: 2027/1/5 must read
  // 2027-01-05.
  const std::pair<std::chrono::year_month_day, const char*> days[] = {
      {std::chrono::year{2026} / 12 / 15, "2026-12-15"},
      {std::chrono::year{2027} / 1 / 5, "2027-01-05"},
  };
  for (const auto& [day, text] : days) {
    // The day changes between two calls on the same host, so an answer remembered from the first
    // call would fail the second.
    host.day = day;
    const BridgeReply reply = call("host_today");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(said(reply), nlohmann::json({{"date", text}}));
  }
  const BridgeReply foreign = call("host_today", nlohmann::json::object(), PageOrigin::other);
  EXPECT_FALSE(foreign.ok);
  EXPECT_EQ(said(foreign), "Command host_today not allowed by ACL");
  // The origin is right but the window label is not main, so the grant depends on both. call()
  // fixes the label, hence the direct call, here without a sink.
  const BridgeReply otherWindow =
      handleBridgeCall("host_today", nlohmann::json::object(), "other", PageOrigin::privateOrigin, config, host);
  EXPECT_EQ(said(otherWindow), "Command host_today not allowed by ACL");
}

TEST_F(CommandRouterTest, RefusesWhatIsNotGrantedOrHasNoHandler) {
  // The two texts tell a denied command from one with nothing behind it. A plugin command can get
  // either, depending on whether it is granted.
  const std::pair<const char*, const char*> refused[] = {
      {"plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:shell|execute", "Command plugin:shell|execute not allowed by ACL"},
      {"plugin:menu|new", "Command plugin:menu|new not found"},  // granted, but no handler here
      {"greet", "Command greet not found"},
  };
  for (const auto& [command, text] : refused) {
    const BridgeReply reply = call(command, {{"value", "x"}});
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_EQ(said(reply), text);
  }
  // The same query succeeds from the private origin, so only the origin can be the cause of this
  // refusal.
  const BridgeReply foreign = call("plugin:app|name", nlohmann::json::object(), PageOrigin::other);
  EXPECT_FALSE(foreign.ok);
  EXPECT_EQ(said(foreign), "Command plugin:app|name not allowed by ACL");
}

TEST_F(CommandRouterTest, OpenValidatesAndUsesTheDefaultHandlerOnly) {
  EXPECT_TRUE(call("plugin:shell|open", {{"path", "https://example.org"}}).ok);
  EXPECT_EQ(host.opened, std::vector<std::string>{"https://example.org"});

  const BridgeReply invalid = call("plugin:shell|open", {{"path", "file:///etc/passwd"}});
  EXPECT_FALSE(invalid.ok);
  // Only the start is compared here; the next test compares the whole text for the same address.
  EXPECT_TRUE(said(invalid).get<std::string>().starts_with("Scoped command argument at position 0"));
  EXPECT_FALSE(call("plugin:shell|open", nlohmann::json::object()).ok);
  // The path alone passes in the first call, so it is the named program that causes the refusal.
  EXPECT_FALSE(call("plugin:shell|open", {{"path", "https://example.org"}, {"with", "firefox"}}).ok);
  // Still the one address from the first call: the file address, the missing path and the named
  // program added nothing.
  EXPECT_EQ(host.opened.size(), 1u);

  // mailto:ab passes the address check, so the reply carries the host's own failure behind a
  // prefix that sets it apart from a validation refusal.
  host.openError = "no handler";
  EXPECT_EQ(said(call("plugin:shell|open", {{"path", "mailto:ab"}})), "Scoped shell IO error: no handler");
}

TEST_F(CommandRouterTest, OpenRefusesControlCharactersAndLaunchesNothing) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL and what follows it in the text; a plain literal would end at the
  // NUL when turned into a std::string. The last row has no control character and gets the general
  // failure text instead.
  const std::pair<std::string, std::string> refused[] = {
      {"https://a\0.evil.example"s, std::string(openControlCharacterFailure)},
      {"https://ab\0"s, std::string(openControlCharacterFailure)},
      {"https://ab\ncd", std::string(openControlCharacterFailure)},
      {"mailto:ab\x7f", std::string(openControlCharacterFailure)},
      {"file:///etc/passwd", openValidationFailure()},
  };
  for (const auto& [address, text] : refused) {
    const BridgeReply reply = call("plugin:shell|open", {{"path", address}});
    EXPECT_FALSE(reply.ok) << address;
    EXPECT_EQ(said(reply), text) << address;
  }
  // The replies alone would not show a launch that happened before the refusal, so the host's
  // record is checked too.
  EXPECT_TRUE(host.opened.empty());
}

TEST_F(CommandRouterTest, PathJoinIsBoundedAndJoinsLargeListsInOnePass) {
  using Json = nlohmann::json;
  // This list reaches both limits at once, 1024 parts of 64 bytes making 65536 bytes, and must
  // still be accepted.
  Json parts = Json::array();
  for (std::size_t i = 0; i < joinPartLimit; ++i) parts.push_back(std::string(64, 'a'));  // 64 KiB in all
  Json overLong = parts;
  // The part count stays at 1024 while the total becomes 65537, so only the length limit can
  // refuse this list.
  overLong.back() = std::string(65, 'a');  // one byte past the total
  Json oneMore = parts;
  // Both limits are broken now, with 1025 parts and 65537 bytes. The expected text names the
  // parts, so the count is checked before the length.
  oneMore.push_back("b");
  std::string expected;
  // The limit counts the parts and not the separators: the accepted result is 65536 + 1023 = 66559
  // bytes long.
  for (std::size_t i = 0; i < joinPartLimit; ++i) expected += (i ? "/" : "") + std::string(64, 'a');

  // value is the joined path when ok is true and the refusal's message when it is false; said()
  // yields either one.
  struct Case {
    Json paths;
    bool ok;
    Json value;
  };
  // A lone slash counts towards the total: with 65535 x it makes 65536 bytes and passes, with one
  // x more it fails. It also joins without a second slash. An absolute part drops everything
  // before it and an empty part adds nothing, so a, empty, /b, c gives /b/c.
  const Case cases[] = {
      {parts, true, expected},
      {Json::array({"/", std::string(joinLengthLimit - 1, 'x')}), true, "/" + std::string(joinLengthLimit - 1, 'x')},
      {Json::array({"a", "", "/b", "c"}), true, "/b/c"},
      {oneMore, false, "paths holds more than 1024 parts"},
      {overLong, false, "paths are longer than 65536 bytes in all"},
      {Json::array({"/", std::string(joinLengthLimit, 'x')}), false, "paths are longer than 65536 bytes in all"},
      {Json::array({"a", 1}), false, "paths must be texts"},
  };
  for (const Case& c : cases) {
    const BridgeReply reply = call("plugin:path|join", {{"paths", c.paths}});
    // A failure prints the part count, because the list itself can hold 64 KiB of text.
    EXPECT_EQ(reply.ok, c.ok) << c.paths.size();
    EXPECT_EQ(said(reply), c.value) << c.paths.size();
  }
  // 150,000 parts are refused before any is read.
  EXPECT_EQ(said(call("plugin:path|join", {{"paths", Json(std::vector<std::string>(150000, "a"))}})),
            "paths holds more than 1024 parts");
}

TEST_F(CommandRouterTest, PathHelpers) {
  struct Case {
    const char* command;
    nlohmann::json args;
    nlohmann::json expected;
  };
  // normalize drops single dots, doubled slashes and the trailing slash, and lets .. cancel the
  // part before it: /a/./b/../c//d/ becomes /a/c/d. A leading .. has nothing to cancel and stays.
  // join normalizes as well, so a, b, ../c gives a/c. extname takes what follows the last dot, gz
  // for c.tar.gz.
  const Case cases[] = {
      {"plugin:path|basename", {{"path", "/a/b/c.txt"}}, "c.txt"},
      {"plugin:path|basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}, "c"},
      {"plugin:path|dirname", {{"path", "/a/b/c.txt"}}, "/a/b"},
      {"plugin:path|dirname", {{"path", "c.txt"}}, "."},
      {"plugin:path|extname", {{"path", "/a/b/c.tar.gz"}}, "gz"},
      {"plugin:path|is_absolute", {{"path", "/a"}}, true},
      {"plugin:path|is_absolute", {{"path", "a"}}, false},
      {"plugin:path|normalize", {{"path", "/a/./b/../c//d/"}}, "/a/c/d"},
      {"plugin:path|normalize", {{"path", "../x/./y"}}, "../x/y"},
      {"plugin:path|join", {{"paths", {"a", "b", "../c"}}}, "a/c"},
      {"plugin:path|join", {{"paths", {"a", "/b"}}}, "/b"},
  };
  for (const Case& c : cases) {
    const BridgeReply reply = call(c.command, c.args);
    EXPECT_TRUE(reply.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(said(reply), c.expected) << c.command << " " << c.args.dump();
  }
  // A name without an extension is refused, not answered with an empty text.
  EXPECT_FALSE(call("plugin:path|extname", {{"path", "/a/b"}}).ok);
}

TEST_F(ExportSaveCsvTest, RefusesBadArgumentsWithoutShowingTheDialog) {
  using Json = nlohmann::json;
  // The empty object lacks both arguments but is reported for suggestedName, so the name is
  // checked before the contents. The last row's byte FF cannot occur in UTF-8.
  const std::pair<Json, const char*> refused[] = {
      {Json::object(), "suggestedName must be a text"},
      {{{"suggestedName", 7}, {"contents", ""}}, "suggestedName must be a text"},
      {{{"suggestedName", "../x.csv"}, {"contents", ""}},
       "suggestedName must be a plain file name without '/' or control characters"},
      {{{"suggestedName", "x.txt"}, {"contents", ""}}, "suggestedName must end in .csv"},
      {{{"suggestedName", "x.csv"}}, "contents must be a text"},
      {{{"suggestedName", "x.csv"}, {"contents", Json::array({"a"})}}, "contents must be a text"},
      {{{"suggestedName", "x.csv"}, {"contents", "a\xFF"}}, "contents must be valid UTF-8"},
  };
  for (const auto& [args, text] : refused) {
    const BridgeReply reply = exportCall(args);
    // dump() throws on invalid UTF-8 by default, which the last row contains, so the failure
    // message asks for replacement characters.
    EXPECT_FALSE(reply.ok) << args.dump(-1, ' ', false, Json::error_handler_t::replace);
    // A reply marked later would leave the call waiting for the sink, and no dialog is open to
    // feed it.
    EXPECT_FALSE(reply.later);
    EXPECT_EQ(said(reply), text);
  }
  EXPECT_TRUE(host.saveDialogs.empty());
  EXPECT_TRUE(lateReplies.empty());
}

TEST_F(ExportSaveCsvTest, SettlesWhenTheUserDecides) {
  const std::string contents = "a,b\r\n1,2\r\n";
  const std::string chosen = (folder / "chosen.csv").string();
  EXPECT_TRUE(exportCall({{"suggestedName", "queue.csv"}, {"contents", contents}}).later);
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"queue.csv"});
  EXPECT_TRUE(lateReplies.empty());  // nothing until the user decides
  // Stands for the user's choice. The file is written and the late reply delivered before this
  // returns, so the test need not wait.
  host.decideSave(chosen);
  // An ASSERT, because the next lines index into lateReplies and must not run on an empty vector.
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_TRUE(lateReplies[0].ok);
  EXPECT_EQ(said(lateReplies[0]), nlohmann::json({{"saved", true}, {"path", chosen}}));
  EXPECT_EQ(read(chosen), contents);

  EXPECT_TRUE(exportCall({{"suggestedName", "queue.csv"}, {"contents", "other"}}).later);
  // nullopt stands for a cancelled dialog. The call is still settled, with saved false and no
  // path, and the earlier file keeps its contents.
  host.decideSave(std::nullopt);
  ASSERT_EQ(lateReplies.size(), 2u);
  EXPECT_EQ(said(lateReplies[1]), nlohmann::json({{"saved", false}}));
  EXPECT_EQ(read(chosen), contents);
  // The chosen file is the folder's only entry, so neither the save nor the cancelled dialog left
  // another file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(ExportSaveCsvTest, AFailedWriteRejectsTheCallAndOneDialogAtATime) {
  EXPECT_TRUE(exportCall({{"suggestedName", "queue.csv"}, {"contents", "x"}}).later);
  // The first dialog is still undecided, so this call is refused at once and opens no second one.
  const BridgeReply second = exportCall({{"suggestedName", "queue.csv"}, {"contents", "x"}});
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(said(second), "a save dialog is already open");
  // The folder gone is not created, by the test or by the export, so the write fails and the
  // system's error text reaches the page.
  const std::string missing = (folder / "gone" / "queue.csv").string();
  host.decideSave(missing);
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_FALSE(lateReplies[0].ok);
  EXPECT_EQ(said(lateReplies[0]), "could not write " + missing + ": No such file or directory");
  EXPECT_EQ(host.saveDialogs.size(), 1u);
}

// A refused call names what went wrong and the argument it concerns, so that
// the page can place it without reading its text.
TEST_F(ExportSaveCsvTest, ARefusedCallSaysWhatWentWrongAndWhichArgument) {
  using Json = nlohmann::json;
  // No argument is at fault here, so field is an empty text; the key itself is still present.
  EXPECT_EQ(
      call("panel_list").value,
      Json({{"code", "unavailable"}, {"field", ""}, {"message", "imported panels are not kept for this window"}}));
  std::filesystem::create_directory(folder / "data");
  OutreachService log(folder / "data" / "outreach.sqlite");
  // The host only borrows the log. It is a local variable and dies before the fixture does, so no
  // outreach call may follow the test body.
  host.outreachLog = &log;
  const Json row = {{"seed", 0}, {"rowId", "p-0009-BREAST"}};
  // update() overwrites keys that row already has, so a case can replace seed or rowId as well as
  // add arguments.
  const auto with = [&](Json more) {
    Json args = row;
    args.update(more);
    return args;
  };
  struct Case {
    const char* command;
    Json args;
    PageOrigin origin;
    const char* code;
    const char* field;
  };
  const PageOrigin own = PageOrigin::privateOrigin;
  // A value of the wrong type or form is bad_argument, such as the unpadded date 2031-1-5 or a
  // reason of one space. A well-formed name that matches nothing, such as row p-0009-LUNG or entry
  // 99, is not_found. Calls stopped by the access list are refused without a field.
  const Case cases[] = {
      {"plugin:window|set_title", Json::object(), own, "refused", ""},
      {"outreach_record", with({{"kind", "note"}}), PageOrigin::other, "refused", ""},
      {"greet", Json::object(), own, "not_found", ""},
      {"plugin:path|basename", Json::object(), own, "bad_argument", "path"},
      {"outreach_record", with({{"kind", "note"}, {"seed", 0.5}}), own, "bad_argument", "seed"},
      {"outreach_record", with({{"kind", 5}}), own, "bad_argument", "kind"},
      {"outreach_record", with({{"kind", "emailed"}}), own, "bad_argument", "kind"},
      {"outreach_record", with({{"kind", "scheduled"}}), own, "bad_argument", "date"},
      {"outreach_record", with({{"kind", "scheduled"}, {"date", "2031-1-5"}}), own, "bad_argument", "date"},
      {"outreach_record", with({{"kind", "contacted"}, {"date", "2031-01-05"}}), own, "bad_argument", "date"},
      {"outreach_record", with({{"kind", "note"}, {"note", "a\rb"}}), own, "bad_argument", "note"},
      {"outreach_record", with({{"kind", "note"}, {"note", std::string(1001, 'x')}}), own, "bad_argument", "note"},
      {"outreach_record", with({{"kind", "note"}, {"rowId", "p-0009-LUNG"}}), own, "not_found", "rowId"},
      {"outreach_record_rows", with({{"kind", "note"}, {"rowIds", Json::array()}}), own, "bad_argument", "rowIds"},
      {"outreach_void", with({{"eventId", 0}, {"reason", "x"}}), own, "bad_argument", "eventId"},
      {"outreach_void", with({{"eventId", 1}, {"reason", " "}}), own, "bad_argument", "reason"},
      {"outreach_void", with({{"eventId", 99}, {"reason", "misclicked"}}), own, "not_found", "eventId"},
  };
  for (const Case& c : cases) {
    const BridgeReply reply = call(c.command, c.args, c.origin);
    // reply is const, and nlohmann's operator[] has undefined behaviour for a key missing from a
    // const object. The ASSERT keeps a successful reply, which need not have these keys, from
    // getting that far.
    ASSERT_FALSE(reply.ok) << c.command << " " << c.args;
    EXPECT_EQ(reply.value["code"], c.code) << c.command << " " << c.args << " → " << reply.value;
    EXPECT_EQ(reply.value["field"], c.field) << c.command << " " << c.args << " → " << reply.value;
    EXPECT_TRUE(reply.value["message"].is_string() && !reply.value["message"].empty()) << reply.value;
  }
  // The id belongs to a real entry, so the second attempt to void it meets one that exists but is
  // closed. That is refused, unlike the unknown entry 99 above, which is not_found.
  const std::int64_t id = call("outreach_record", with({{"kind", "declined"}})).value["id"];
  ASSERT_TRUE(call("outreach_void", with({{"eventId", id}, {"reason", "misclicked"}})).ok);
  EXPECT_EQ(call("outreach_void", with({{"eventId", id}, {"reason", "again"}})).value,
            Json({{"code", "refused"},
                  {"field", "eventId"},
                  {"message", "Entry " + std::to_string(id) + " is already voided."}}));
}

// The outreach commands through the router: granted to the private origin
// only, answered from the window's log, the log exported through the dialog.
TEST_F(ExportSaveCsvTest, OutreachCommandsReachTheWindowsLogOnly) {
  using Json = nlohmann::json;
  const Json step = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "contacted"}, {"note", "voicemail"}};
  // Runs before the host has a log: the command is granted, but there is nowhere to record the
  // step.
  EXPECT_EQ(said(call("outreach_record", step)), "the outreach log is not kept for this window");

  // The log gets a subfolder because exports into its own folder are refused, and this test later
  // saves log.csv directly in folder.
  std::filesystem::create_directory(folder / "data");
  OutreachService log(folder / "data" / "outreach.sqlite");
  host.outreachLog = &log;
  const BridgeReply foreign = call("outreach_record", step, PageOrigin::other);
  EXPECT_FALSE(foreign.ok);
  EXPECT_EQ(said(foreign), "Command outreach_record not allowed by ACL");
  // The foreign call left no entry behind, so it was stopped before it reached the log.
  EXPECT_TRUE(call("outreach_for_row", {{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"].empty());

  const BridgeReply recorded = call("outreach_record", step);
  ASSERT_TRUE(recorded.ok) << recorded.value;
  EXPECT_EQ(recorded.value["note"], "voicemail");
  EXPECT_EQ(call("outreach_for_panel", {{"seed", 0}}).value["latest"][0]["kind"], "contacted");
  EXPECT_FALSE(call("outreach_for_row", Json::array()).ok);
  const Json wrong = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "declined"}};
  const std::int64_t wrongId = call("outreach_record", wrong).value["id"];
  const Json correction = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"eventId", wrongId}, {"reason", "misclicked"}};
  EXPECT_EQ(said(call("outreach_void", correction, PageOrigin::other)), "Command outreach_void not allowed by ACL");
  const BridgeReply voided = call("outreach_void", correction);
  ASSERT_TRUE(voided.ok) << voided.value;
  EXPECT_EQ(voided.value["voided"]["reason"], "misclicked");
  // Voiding takes the declined entry out of the panel's view, which falls back to the contacted
  // step recorded before it.
  EXPECT_EQ(call("outreach_for_panel", {{"seed", 0}}).value["latest"][0]["kind"], "contacted");
  // The row's own history still holds both entries; a voided one is marked, not deleted.
  EXPECT_EQ(call("outreach_for_row", {{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"].size(), 2u);

  const Json mailing = {{"seed", 0}, {"rowIds", {"p-0009-BREAST", "p-0001-SKIN"}}, {"kind", "letter_sent"}};
  EXPECT_EQ(said(call("outreach_record_rows", mailing, PageOrigin::other)),
            "Command outreach_record_rows not allowed by ACL");
  const BridgeReply sent = call("outreach_record_rows", mailing);
  ASSERT_TRUE(sent.ok) << sent.value;
  EXPECT_EQ(said(sent), Json({{"recorded", 2}}));
  EXPECT_EQ(said(call("outreach_record_rows", Json::array())), "the arguments must be an object");
  const Json panel = call("outreach_for_panel", {{"seed", 0}}).value;
  // Two rows have entries now and latest holds one for each, although p-0009-BREAST has several.
  EXPECT_EQ(panel["latest"].size(), 2u);
  EXPECT_EQ(panel["current"][0]["kind"], "letter_sent");
  // The contacted step, the voided declined one and the letter make three, so the mailing refused
  // for its origin recorded nothing.
  EXPECT_EQ(call("outreach_for_row", {{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"].size(), 3u);

  // The page sends neither a file name nor contents; the name is chosen on this side and the rows
  // come from the log.
  EXPECT_TRUE(call("outreach_export").later);
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"tavrin-outreach-log.csv"});
  const std::string chosen = (folder / "log.csv").string();
  host.decideSave(chosen);
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_TRUE(lateReplies[0].ok) << lateReplies[0].value;
  // Comparing only the start pins the column order, the \r\n line end and entry 1 as the first
  // row, without depending on columns such as recordedAt.
  EXPECT_TRUE(read(chosen).starts_with(
      "id,recordedAt,seed,rowId,kind,date,note,recordedBy,voidedAt,voidedBy,voidReason\r\n1,"));
}

// Neither export may write into the folder that holds the outreach log: not
// over the log, its write-ahead log or shared memory, nor beside them, however
// the path is spelt.
TEST_F(ExportSaveCsvTest, RefusesToSaveInTheOutreachLogsFolder) {
  namespace fs = std::filesystem;
  const fs::path data = folder / "data";
  // The subfolder serves to show that the refusal covers the whole tree below the data folder.
  fs::create_directories(data / "localstorage");
  fs::create_directory(folder / "elsewhere");
  // A second name for the data folder, which a plain comparison of path texts would not recognise.
  fs::create_directory_symlink(data, folder / "link");
  OutreachService log(data / "outreach.sqlite");
  host.outreachLog = &log;
  const nlohmann::json step = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", "kept"}};
  ASSERT_TRUE(call("outreach_record", step).ok);
  // Maps full paths to contents, so a comparison notices added and missing files as well as
  // changed ones.
  const auto files = [&] {
    std::map<std::string, std::string> found;  // name → contents; the shared memory changes as it is read
    for (const auto& entry : fs::recursive_directory_iterator(data))
      found[entry.path().string()] = entry.path().filename() == "outreach.sqlite-shm" ? "" : read(entry.path());
    return found;
  };
  const auto before = files();
  // Makes sure the write-ahead log really exists, so that naming it as a destination below would
  // overwrite a live file. SQLite keeps it while the log is open.
  ASSERT_TRUE(before.contains((data / "outreach.sqlite-wal").string()));

  // Some of these files exist and others, such as link/new.csv, do not, so the check must also
  // work for a file yet to be created. The last path leaves elsewhere through .. and comes back
  // into data.
  const fs::path refused[] = {
      data / "outreach.sqlite",
      data / "outreach.sqlite-wal",
      data / "outreach.sqlite-shm",
      data / "queue.csv",
      data / "localstorage" / "queue.csv",
      folder / "link" / "outreach.sqlite",
      folder / "link" / "new.csv",
      folder / "elsewhere" / ".." / "data" / "queue.csv",
  };
  const std::string text = "Choose a folder outside Tavrin Health's data folder; the outreach log lives there.";
  for (const fs::path& destination : refused) {
    for (const bool queueExport : {true, false}) {
      // Emptied each round, so that index 0 is the reply to this destination and this export.
      lateReplies.clear();
      const BridgeReply asked =
          queueExport ? exportCall({{"suggestedName", "queue.csv"}, {"contents", "a,b\r\n"}}) : call("outreach_export");
      // The dialog does open, because the destination is unknown until the user picks it; the
      // refusal can only arrive as a late reply.
      ASSERT_TRUE(asked.later) << asked.value;
      host.decideSave(destination.string());
      ASSERT_EQ(lateReplies.size(), 1u);
      EXPECT_FALSE(lateReplies[0].ok) << destination;
      EXPECT_EQ(said(lateReplies[0]), text) << destination;
    }
  }
  // Comparing inside EXPECT_TRUE keeps the raw database contents out of the failure output.
  EXPECT_TRUE(files() == before) << "the data folder changed";
  EXPECT_EQ(call("outreach_for_row", {{"seed", 0}, {"rowId", "p-0009-BREAST"}}).value["events"][0]["note"], "kept");

  // Beside the data folder is fine.
  lateReplies.clear();
  // Shows that the refusals depend on the destination alone and that the dialog is free again
  // after them.
  ASSERT_TRUE(call("outreach_export").later);
  host.decideSave((folder / "elsewhere" / "log.csv").string());
  ASSERT_EQ(lateReplies.size(), 1u);
  EXPECT_TRUE(lateReplies[0].ok) << lateReplies[0].value;
}

TEST(BridgeScriptsTest, ScriptsCarryTheKeyAndSettleCalls) {
  const std::string script = bridgeScript("0123abcd");
  EXPECT_NE(script.find("\"0123abcd\""), std::string::npos);
  EXPECT_NE(script.find("messageHandlers.tavrinBridge"), std::string::npos);
  EXPECT_NE(script.find("plugin:shell|open"), std::string::npos);
  // The value is already JSON text and travels as a script string. Single quotes around it let its
  // double quotes stand unescaped.
  EXPECT_EQ(bridgeReplyScript(7, false, "\"Command x not found\""),
            "window.__TAVRIN__ && window.__TAVRIN__.settle(7, false, '\"Command x not found\"');");
}

// The value goes to the page as a quoted script text that JSON.parse reads
// back: what would end the text or the line is escaped, nothing else changes.
TEST(BridgeScriptsTest, ReplyTextsEscapeWhatWouldEndThem) {
  struct Case {
    std::string json, text;
  };
  // Each backslash is doubled, so that the JSON escapes survive the script's own reading of the
  // string. U+2028 is E2 80 A8 and the dash that must pass unchanged is E2 80 94, so two matching
  // bytes are not enough to escape. The input literal is split after A9 because the e of end would
  // be read as another hex digit.
  const Case cases[] = {
      {R"({"name":"O'Brien"})", R"('{"name":"O\'Brien"}')"},
      {R"("a\\b\"c")", R"('"a\\\\b\\"c"')"},
      {"\"line\xE2\x80\xA8"
       "para\xE2\x80\xA9"
       "end\"",
       R"('"line\u2028para\u2029end"')"},
      {"\"\xE2\x80\x94 \xC3\xA9\"", "'\"\xE2\x80\x94 \xC3\xA9\"'"},
      {"[1,\n2]", R"('[1,\n2]')"},
  };
  const std::string opening = "window.__TAVRIN__ && window.__TAVRIN__.settle(3, true, ";
  for (const Case& c : cases) EXPECT_EQ(bridgeReplyScript(3, true, c.json), opening + c.text + ");") << c.json;
}

}  // namespace
}  // namespace tavrin::desktop
