#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/bridge_endpoint.h"
#include "bridge/bridge_key.h"
#include "bridge/page_origin.h"
#include "fake_host_queries.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;

constexpr std::string_view runKey = "00112233445566778899aabbccddeeff";

std::string message(Json id, Json cmd, Json args = Json::object(), Json key = std::string(runKey)) {
  return Json{{"key", key}, {"id", id}, {"cmd", cmd}, {"args", args}}.dump();
}

std::string settles(std::string_view id, bool ok, std::string_view json) {
  return "window.__TAVRIN__ && window.__TAVRIN__.settle(" + std::string(id) + (ok ? ", true, " : ", false, ") +
         std::string(json) + ");";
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
      {message(3, "plugin:path|basename", "/a/b.txt"), settles("3", false, R"("missing path")")},
      {Json{{"key", runKey}, {"id", 4}, {"cmd", "plugin:path|dirname"}}.dump(),
       settles("4", false, R"("missing path")")},
      // granted but refused, and unknown commands, settle as errors
      {message(5, "plugin:window|set_title", {{"value", "x"}}),
       settles("5", false, R"("Command plugin:window|set_title not allowed by ACL")")},
      {message(6, "plugin:shell|execute"), settles("6", false, R"("Command plugin:shell|execute not allowed by ACL")")},
      {message(8, "greet"), settles("8", false, R"("Command greet not found")")},
      {message(9, ""), settles("9", false, R"("Command  not found")")},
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
      message(1, 7),
      message(1, nullptr),
      Json{{"key", runKey}, {"cmd", "plugin:app|name"}}.dump(),
      Json{{"key", runKey}, {"id", 1}}.dump(),
  };
  for (const std::string& m : wrongKeys) EXPECT_EQ(endpoint.answer(m, PageOrigin::privateOrigin), std::nullopt) << m;
  for (const std::string& m : malformed) EXPECT_EQ(endpoint.answer(m, PageOrigin::privateOrigin), std::nullopt) << m;
  // A well-formed call with the right key, from a page of another origin.
  EXPECT_EQ(endpoint.answer(message(1, "plugin:app|name"), PageOrigin::other), std::nullopt);
  EXPECT_TRUE(host.opened.empty());
}

TEST_F(BridgeEndpointTest, AFailingHandlerSettlesItsCallAsAnError) {
  host.onOpen = [] { throw std::runtime_error("the desktop has no handlers"); };
  EXPECT_EQ(
      endpoint.answer(message(3, "plugin:shell|open", {{"path", "https://example.org"}}), PageOrigin::privateOrigin),
      settles("3", false, R"("the desktop has no handlers")"));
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
            settles("13", false, R"("the save dialog cannot answer here")"));
  EXPECT_EQ(host.saveDialogs.size(), 1u);
}

TEST_F(BridgeEndpointTest, PageScriptCarriesTheKey) {
  EXPECT_NE(endpoint.pageScript().find("const key = \"" + std::string(runKey) + "\";"), std::string::npos);
}

TEST(PageOriginTest, OnlyTheAppOriginItselfIsPrivate) {
  struct Case {
    std::string_view address;
    PageOrigin origin;
  };
  const Case cases[] = {
      {"tavrin://app", PageOrigin::privateOrigin},
      {"tavrin://app/", PageOrigin::privateOrigin},
      {"tavrin://app/index.html?seed=3#queue", PageOrigin::privateOrigin},
      {"tavrin://apple/index.html", PageOrigin::other},
      {"tavrin://app.example.com/", PageOrigin::other},
      {"tavrin://app@example.com/", PageOrigin::other},
      {"tavrin://app?x=1", PageOrigin::other},
      {"https://tavrin://app/", PageOrigin::other},
      {"https://example.org/tavrin://app/", PageOrigin::other},
      {"about:blank", PageOrigin::other},
      {"", PageOrigin::other},
  };
  for (const Case& c : cases) EXPECT_EQ(pageOriginOf(c.address), c.origin) << c.address;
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
