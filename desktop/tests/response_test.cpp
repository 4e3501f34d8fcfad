/*
 * Checks whole responses: body, status and headers for an address served from a small store built
 * in each test. The page is treated apart from other files: its text is decoded, its nonce
 * placeholders are filled and it gets the configured policy with script sources added. Other files
 * go out unchanged under a policy that lets them run nothing, and a store without a shell yields
 * an error response.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "counting_nonces.h"
#include "fixture_store.h"
#include "protocol/response.h"

namespace tavrin::desktop {
namespace {

const std::string_view configuredPolicy = SecuritySettings{}.contentSecurityPolicy;

std::string textOf(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

using testing::countingFrom;

TEST(ResponseTest, NoncesReachThePageAndItsPolicy) {
  testing::FixtureStore fixture(
      {{"/index.html", R"(<!doctype html><script nonce="__TAVRIN_SCRIPT_NONCE__" src="/a.js"></script>)"}},
      {"'sha256-A'"});
  // The counter starts at the largest unsigned 64-bit value, so a nonce passed through a signed or
  // narrower type would come out wrong. The same number must appear in the page and in the policy,
  // or the browser would refuse the script.
  const Response response = respond(fixture.store(), "tavrin://app/", privateOrigin, "script-src 'self'",
                                    countingFrom(18446744073709551615u));
  EXPECT_EQ(textOf(response.body), R"(<!doctype html><script nonce="18446744073709551615" src="/a.js"></script>)");
  EXPECT_EQ(response.header("Content-Security-Policy"), "script-src 'self' 'nonce-18446744073709551615' 'sha256-A'");
  EXPECT_EQ(response.header("Content-Type"), "text/html");
}

TEST(ResponseTest, PageTextIsDecodedAsUtf8) {
  testing::FixtureStore fixture({{"/index.html", "<p>caf\xC3\xA9 \xFF</p>"}, {"/raw.bin", "\xFF\xFE"}});
  // The valid pair C3 A9 stays as it is, while the lone FF becomes EF BF BD, the UTF-8 form of the
  // replacement character.
  EXPECT_EQ(textOf(respond(fixture.store(), "tavrin://app", privateOrigin, configuredPolicy).body),
            "<p>caf\xC3\xA9 \xEF\xBF\xBD</p>");
  EXPECT_EQ(textOf(respond(fixture.store(), "tavrin://app/raw.bin", privateOrigin, configuredPolicy).body),
            "\xFF\xFE");  // other files go out byte for byte
}

TEST(ResponseTest, NothingToServeIsAnError) {
  testing::FixtureStore fixture({{"/assets/app.js", "let a;"}});
  // The query and the trailing slash are gone from the path in the message, and with no shell to
  // fall back on the status is 500.
  const Response response = respond(fixture.store(), "tavrin://app/docs/?x=1", privateOrigin, configuredPolicy);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.header("Content-Type"), "text/plain");
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "tavrin://app");
  EXPECT_EQ(response.header("Content-Security-Policy"), "default-src 'none'; sandbox");
  EXPECT_EQ(textOf(response.body), "asset not found: docs");
}

// Every file but the page, opened as a document of its own, runs nothing; the
// page keeps its own policy, and so does the shell served for other paths.
TEST(ResponseTest, OnlyThePageRunsAsADocument) {
  testing::FixtureStore fixture({{"/index.html", "<!doctype html><p>page</p>"},
                                 {"/assets/index-A.js", "eval('1')"},
                                 {"/assets/index-A.css", "p{}"},
                                 {"/assets/engine-A.wasm", std::string("\0asm\1\0\0\0", 8)},
                                 {"/assets/icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'><script/></svg>"},
                                 {"/notes.txt", "<html><script>eval('1')</script>"}},
                                {"'sha256-A'"});
  // The configured policy below has no script-src, so the page's expected policy gains one that
  // repeats 'self' from default-src and adds the hash. "queue/later" names no stored file and gets
  // the shell, hence the page's policy.
  const std::string inert = "default-src 'none'; sandbox";
  const struct {
    std::string_view address;
    std::string policy;
  } cases[] = {
      {"tavrin://app/assets/index-A.js", inert},
      {"tavrin://app/assets/index-A.css", inert},
      {"tavrin://app/assets/engine-A.wasm", inert},
      {"tavrin://app/assets/icon.svg", inert},
      {"tavrin://app/notes.txt", inert},
      {"tavrin://app/index.html", "default-src 'self'; script-src 'self' 'sha256-A'"},
      {"tavrin://app/queue/later", "default-src 'self'; script-src 'self' 'sha256-A'"},
  };
  for (const auto& c : cases) {
    const Response response = respond(fixture.store(), c.address, privateOrigin, "default-src 'self'");
    EXPECT_EQ(response.header("Content-Security-Policy"), c.policy) << c.address;
    // The error response carries the same inert policy, so the status is what proves the file
    // itself was served.
    EXPECT_EQ(response.status, 200) << c.address;
  }
}

}  // namespace
}  // namespace tavrin::desktop
