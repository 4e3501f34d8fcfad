#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/bridge_endpoint.h"
#include "bridge/bridge_key.h"
#include "bridge/csv_export.h"
#include "bridge/page_origin.h"
#include "fake_host_queries.h"
#include "outreach/outreach_service.h"
#include "tavrin/queue/panel_cache.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;

constexpr std::string_view runKey = "00112233445566778899aabbccddeeff";

std::string message(Json id, Json cmd, Json args = Json::object(), Json key = std::string(runKey)) {
  return Json{{"key", key}, {"id", id}, {"cmd", cmd}, {"args", args}}.dump();
}

// A message as the bridge script writes it: key and id first.
std::string inOrder(std::string_view id, std::string_view cmdJson, std::string_view argsJson) {
  std::string text;
  text.reserve(argsJson.size() + 100);
  for (std::string_view part :
       {std::string_view(R"({"key":")"), runKey, std::string_view(R"(","id":)"), id, std::string_view(R"(,"cmd":)"),
        cmdJson, std::string_view(R"(,"args":)"), argsJson, std::string_view("}")})
    text.append(part);
  return text;
}

// Arguments nesting `levels` objects deep ({"a":{"a":…1…}}).
std::string nested(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += R"({"a":)";
  text += "1";
  text.append(levels, '}');
  return text;
}

// The reply script, with the JSON text as a single-quoted script text (the
// cases hold no line terminators).
std::string settles(std::string_view id, bool ok, std::string_view json) {
  std::string quoted = "'";
  for (char c : json) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return "window.__TAVRIN__ && window.__TAVRIN__.settle(" + std::string(id) + (ok ? ", true, " : ", false, ") + quoted +
         "');";
}

// The reply script of a refused call.
std::string refuses(std::string_view id, std::string_view code, std::string_view field, std::string_view text) {
  return settles(id, false, Json{{"code", code}, {"field", field}, {"message", text}}.dump());
}

class BridgeEndpointTest : public ::testing::Test {
 protected:
  AppConfig config;
  testing::FakeHostQueries host;
  BridgeEndpoint endpoint{std::string(runKey), config, host};
};

TEST_F(BridgeEndpointTest, AnswersCallsWithTheScriptThatSettlesThem) {
  struct Case {
    std::string message;
    std::string reply;
  };
  const Case cases[] = {
      {message(1, "plugin:app|name"), settles("1", true, R"("Tavrin Health")")},
      {message(7, "plugin:window|inner_size"), settles("7", true, R"({"height":900,"width":1440})")},
      {message(Json(18446744073709551615u), "plugin:app|version"), settles("18446744073709551615", true, R"("0.1.0")")},
      // arguments reach the handler; anything but an object counts as none
      {message(2, "plugin:path|basename", {{"path", "/a/b.txt"}}), settles("2", true, R"("b.txt")")},
      {message(3, "plugin:path|basename", "/a/b.txt"), refuses("3", "bad_argument", "path", "missing path")},
      {Json{{"key", runKey}, {"id", 4}, {"cmd", "plugin:path|dirname"}}.dump(),
       refuses("4", "bad_argument", "path", "missing path")},
      // granted but refused, and unknown commands, settle as errors
      {message(5, "plugin:window|set_title", {{"value", "x"}}),
       refuses("5", "refused", "", "Command plugin:window|set_title not allowed by ACL")},
      {message(6, "plugin:shell|execute"),
       refuses("6", "refused", "", "Command plugin:shell|execute not allowed by ACL")},
      {message(8, "greet"), refuses("8", "not_found", "", "Command greet not found")},
      {message(9, ""), refuses("9", "not_found", "", "Command  not found")},
      // the reply is JSON inside a script: quotes and markup stay inside the string
      {message(10, "plugin:path|normalize", {{"path", "a\"</script>"}}), settles("10", true, R"("a\"</script>")")},
  };
  for (const Case& c : cases) EXPECT_EQ(endpoint.answer(c.message, PageOrigin::privateOrigin), c.reply) << c.message;
}

TEST_F(BridgeEndpointTest, LeavesUnanswered) {
  const std::string wrongKeys[] = {
      message(1, "plugin:app|name", Json::object(), "ffeeddccbbaa99887766554433221100"),
      message(1, "plugin:app|name", Json::object(), std::string(runKey.substr(0, 31))),  // a prefix of the key
      message(1, "plugin:app|name", Json::object(), std::string(runKey) + "0"),
      message(1, "plugin:app|name", Json::object(), ""),
      message(1, "plugin:app|name", Json::object(), 42),
      Json{{"id", 1}, {"cmd", "plugin:app|name"}}.dump(),
  };
  const std::string malformed[] = {
      "",
      "not json",
      message(1, "plugin:app|name").substr(1),
      R"(["plugin:app|name"])",
      R"("plugin:app|name")",
      message(-1, "plugin:app|name"),
      message(1.5, "plugin:app|name"),
      message("1", "plugin:app|name"),
      message(nullptr, "plugin:app|name"),
      Json{{"key", runKey}, {"cmd", "plugin:app|name"}}.dump(),
  };
  for (const std::string& m : wrongKeys) EXPECT_EQ(endpoint.answer(m, PageOrigin::privateOrigin), std::nullopt) << m;
  for (const std::string& m : malformed) EXPECT_EQ(endpoint.answer(m, PageOrigin::privateOrigin), std::nullopt) << m;
  // A well-formed call with the right key, from a page of another origin.
  EXPECT_EQ(endpoint.answer(message(1, "plugin:app|name"), PageOrigin::other), std::nullopt);
  EXPECT_TRUE(host.opened.empty());
}

TEST_F(BridgeEndpointTest, RefusesCallsItCannotHandOnWithAClearText) {
  const auto tooDeep = [](const char* id) {
    return refuses(id, "bad_argument", "", "the call nests deeper than 64 levels");
  };
  const auto notJson = [](const char* id) {
    return refuses(id, "bad_argument", "", "the call is not well-formed JSON");
  };
  const auto noCommand = [](const char* id) {
    return refuses(id, "bad_argument", "cmd", "the command name must be a text");
  };
  struct Case {
    std::string message;
    std::string reply;
  };
  const Case cases[] = {
      // the message object and 63 levels of arguments are within the limit; one more is not
      {inOrder("1", R"("plugin:app|name")", nested(63)), settles("1", true, R"("Tavrin Health")")},
      {inOrder("2", R"("plugin:app|name")", nested(64)), tooDeep("2")},
      {inOrder("3", R"("plugin:app|name")", nested(100000)), tooDeep("3")},
      {inOrder("4", R"("plugin:app|name")", std::string(100000, '[')), tooDeep("4")},
      // what cannot be read past the id: a lone surrogate, a cut-off text
      {inOrder("5", R"("plugin:app|name")", R"({"x":"\ud800"})"), notJson("5")},
      {inOrder("6", R"("plugin:app|\udc00")", "{}"), notJson("6")},
      {inOrder("7", R"("plugin:app|name")", "{}").substr(0, 60), notJson("7")},
      // a command name that is not a text
      {message(8, 7), noCommand("8")},
      {message(9, nullptr), noCommand("9")},
      {message(10, Json::array({"plugin:app|name"})), noCommand("10")},
      {Json{{"key", runKey}, {"id", 11}}.dump(), noCommand("11")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(endpoint.answer(c.message, PageOrigin::privateOrigin), c.reply) << c.message.substr(0, 100);
}

TEST_F(BridgeEndpointTest, RefusesAMessageLargerThanTheLimitUnread) {
  // The limit leaves room for the largest export and its JSON around it.
  static_assert(bridgeCallSizeLimit >= largestExport + (std::size_t(16) << 20));
  // One byte too many: a text argument that fills the message to the limit and one more.
  std::string over = inOrder("2", R"("plugin:app|name")", R"({"x":""})");
  over.insert(over.size() - 3, bridgeCallSizeLimit + 1 - over.size(), 'a');
  ASSERT_EQ(over.size(), bridgeCallSizeLimit + 1);
  EXPECT_EQ(endpoint.answer(over, PageOrigin::privateOrigin),
            refuses("2", "bad_argument", "", "the call is larger than 83886080 bytes"));
  // Only a message with this run's key is answered at all.
  over.replace(over.find(runKey), runKey.size(), "ffeeddccbbaa99887766554433221100");
  EXPECT_EQ(endpoint.answer(over, PageOrigin::privateOrigin), std::nullopt);
  // An export's worth of arguments below the limit reaches its handler.
  std::vector<std::string> sent;
  BridgeEndpoint later{std::string(runKey), config, host, [&](std::string script) { sent.push_back(script); }};
  const std::string csv = R"({"suggestedName":"x.csv","contents":")" + std::string(1 << 20, 'a') + R"("})";
  EXPECT_EQ(later.answer(inOrder("1", R"("export_save_csv")", csv), PageOrigin::privateOrigin), std::nullopt);
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"x.csv"});
}

// "Mark letter sent" after a mailing: every row of a panel in one call, as
// the page sends it, passes the message limits and is recorded at once; a
// list longer than the panel reaches the handler and is refused there.
TEST_F(BridgeEndpointTest, ALetterForEveryRowOfAPanelIsOneCall) {
  char pattern[] = "/tmp/bridge-rows-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  OutreachService log(folder / "outreach.sqlite");
  host.outreachLog = &log;
  Json ids = Json::array();
  for (const QueueRow& row : buildPanel(0)->allRows) ids.push_back(std::string(row.id));
  const std::size_t rows = ids.size();
  const std::string call =
      inOrder("4", R"("outreach_record_rows")", Json{{"seed", 0}, {"rowIds", ids}, {"kind", "letter_sent"}}.dump());
  EXPECT_EQ(endpoint.answer(call, PageOrigin::privateOrigin),
            settles("4", true, R"({"recorded":)" + std::to_string(rows) + "}"));
  EXPECT_EQ(log.forPanel(outreach::seedPanel(0)).current.size(), rows);

  ids.push_back("p-9999-BREAST");
  const std::string longer =
      inOrder("5", R"("outreach_record_rows")", Json{{"seed", 0}, {"rowIds", ids}, {"kind", "letter_sent"}}.dump());
  EXPECT_EQ(endpoint.answer(longer, PageOrigin::privateOrigin),
            refuses("5", "bad_argument", "rowIds",
                    "rowIds names more rows than the panel of seed 0 has (" + std::to_string(rows) + ")"));
  std::filesystem::remove_all(folder);
}

TEST_F(BridgeEndpointTest, AFailingHandlerSettlesItsCallAsAnError) {
  host.onOpen = [] { throw std::runtime_error("the desktop has no handlers"); };
  EXPECT_EQ(
      endpoint.answer(message(3, "plugin:shell|open", {{"path", "https://example.org"}}), PageOrigin::privateOrigin),
      refuses("3", "internal", "", "the desktop has no handlers"));
}

TEST_F(BridgeEndpointTest, TextsThatAreNotUtf8ReachThePageWithReplacementCharacters) {
  host.title = "Tavrin \xFF Health";
  EXPECT_EQ(endpoint.answer(message(1, "plugin:window|title"), PageOrigin::privateOrigin),
            settles("1", true, "\"Tavrin \xEF\xBF\xBD Health\""));
}

TEST_F(BridgeEndpointTest, ACallAnsweredLaterIsSettledThroughTheSink) {
  std::vector<std::string> sent;
  BridgeEndpoint later{std::string(runKey), config, host, [&](std::string script) { sent.push_back(script); }};
  const Json args{{"suggestedName", "x.csv"}, {"contents", "a,b"}};
  EXPECT_EQ(later.answer(message(12, "export_save_csv", args), PageOrigin::privateOrigin), std::nullopt);
  EXPECT_TRUE(sent.empty());
  host.decideSave(std::nullopt);
  EXPECT_EQ(sent, std::vector<std::string>{settles("12", true, R"({"saved":false})")});
  // Without a sink nothing could settle it, so the dialog is not shown.
  EXPECT_EQ(endpoint.answer(message(13, "export_save_csv", args), PageOrigin::privateOrigin),
            refuses("13", "unavailable", "", "the save dialog cannot answer here"));
  EXPECT_EQ(host.saveDialogs.size(), 1u);
}

TEST_F(BridgeEndpointTest, PageScriptCarriesTheKey) {
  EXPECT_NE(endpoint.pageScript().find("const key = \"" + std::string(runKey) + "\";"), std::string::npos);
}

TEST(PageOriginTest, ComparesOriginsAsTheUrlParserReadsThem) {
  struct Case {
    std::string_view address;
    std::optional<std::string> origin;
    PageOrigin page;
  };
  const PageOrigin app = PageOrigin::privateOrigin;
  const PageOrigin other = PageOrigin::other;
  const Case cases[] = {
      {"tavrin://app", "tavrin://app", app},
      {"tavrin://app/", "tavrin://app", app},
      {"tavrin://app/index.html?seed=3#queue", "tavrin://app", app},
      // scheme and host without regard to case, as the bridge is injected
      {"tavrin://APP/index.html", "tavrin://app", app},
      {"TAVRIN://App/", "tavrin://app", app},
      {"tavrin://app?x=1", "tavrin://app", app},
      {"tavrin://app#x", "tavrin://app", app},
      {"tavrin://app:/", "tavrin://app", app},  // an empty port is dropped
      {"tavrin://app:80/", "tavrin://app:80", other},
      {"tavrin://apple/index.html", "tavrin://apple", other},
      {"tavrin://app.example.com/", "tavrin://app.example.com", other},
      {"https://APP.example.org:8443/x", "https://app.example.org:8443", other},
      {"tavrin://app@example.com/", std::nullopt, other},
      {"tavrin://user@app/", std::nullopt, other},
      {"tavrin://%61pp/", std::nullopt, other},
      {"tavrin://app:x/", std::nullopt, other},
      {"tavrin:app/", std::nullopt, other},
      {"tavrin:///app/", std::nullopt, other},
      {"https://tavrin://app/", "https://tavrin", other},
      {"https://example.org/tavrin://app/", "https://example.org", other},
      {"about:blank", std::nullopt, other},
      {"", std::nullopt, other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(originOf(c.address), c.origin) << c.address;
    EXPECT_EQ(pageOriginOf(c.address), c.page) << c.address;
  }
  EXPECT_EQ(privatePagePattern(), "tavrin://app/*");
}

TEST(BridgeKeyTest, KeysAreFreshHexAndCompareExactly) {
  const std::optional<std::string> first = drawBridgeKey();
  const std::optional<std::string> second = drawBridgeKey();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 32u);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos) << *first;
  EXPECT_NE(*first, *second);

  EXPECT_TRUE(sameKey(runKey, std::string(runKey)));
  EXPECT_FALSE(sameKey(runKey, "00112233445566778899aabbccddeefF"));
  EXPECT_FALSE(sameKey(runKey, runKey.substr(1)));
  EXPECT_FALSE(sameKey("", "0"));
}

}  // namespace
}  // namespace tavrin::desktop
