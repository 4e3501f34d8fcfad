#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "fixture_store.h"
#include "protocol/response.h"

namespace tavrin::desktop {
namespace {

const std::string_view configuredPolicy = SecuritySettings{}.contentSecurityPolicy;

std::string textOf(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

NonceSource countingFrom(std::uint64_t first) {
  return [next = first]() mutable { return next++; };
}

TEST(ResponseTest, NoncesReachThePageAndItsPolicy) {
  testing::FixtureStore fixture(
      {{"/index.html", R"(<!doctype html><script nonce="__TAVRIN_SCRIPT_NONCE__" src="/a.js"></script>)"}},
      {"'sha256-A'"});
  const Response response = respond(fixture.store(), "tavrin://app/", privateOrigin, "script-src 'self'",
                                    countingFrom(18446744073709551615u));
  EXPECT_EQ(textOf(response.body), R"(<!doctype html><script nonce="18446744073709551615" src="/a.js"></script>)");
  EXPECT_EQ(response.header("Content-Security-Policy"), "script-src 'self' 'nonce-18446744073709551615' 'sha256-A'");
  EXPECT_EQ(response.header("Content-Type"), "text/html");
}

TEST(ResponseTest, PageTextIsDecodedAsUtf8) {
  testing::FixtureStore fixture({{"/index.html", "<p>caf\xC3\xA9 \xFF</p>"}, {"/raw.bin", "\xFF\xFE"}});
  EXPECT_EQ(textOf(respond(fixture.store(), "tavrin://app", privateOrigin, configuredPolicy).body),
            "<p>caf\xC3\xA9 \xEF\xBF\xBD</p>");
  EXPECT_EQ(textOf(respond(fixture.store(), "tavrin://app/raw.bin", privateOrigin, configuredPolicy).body),
            "\xFF\xFE");  // other files go out byte for byte
}

TEST(ResponseTest, NothingToServeIsAnError) {
  testing::FixtureStore fixture({{"/assets/app.js", "let a;"}});
  const Response response = respond(fixture.store(), "tavrin://app/docs/?x=1", privateOrigin, configuredPolicy);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.header("Content-Type"), "text/plain");
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "tavrin://app");
  EXPECT_FALSE(response.header("Content-Security-Policy"));
  EXPECT_EQ(textOf(response.body), "asset not found: docs");
}

}  // namespace
}  // namespace tavrin::desktop
