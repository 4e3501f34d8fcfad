/*
 * Follows a request address on its way to a response: requestPath cuts the path out, chooseFile
 * turns it into a stored key, mediaType names the content type, pagePolicy fits the security
 * policy to the page, and respond joins the steps. The single steps are checked with tables of
 * inputs and expected results. Tests that need particular contents build a small FixtureStore,
 * while those about the application's own page read embeddedStore(). Nonces come from a source
 * passed in as a function, so a counter can make them predictable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "fixture_store.h"
#include "protocol/content_protocol.h"

namespace tavrin::desktop {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The default that the respond tests hand over. PageShellPolicyHoldsTheScriptHash spells its
// directives out again, so a change to the default has to be made there too.
const std::string_view configuredPolicy = SecuritySettings{}.contentSecurityPolicy;

// The view's length decides how much is copied, so zero bytes inside a body survive.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A policy's directives in a fixed order, since their order carries no meaning.
std::vector<std::string> directivesOf(std::string_view policy) {
  std::vector<std::string> directives;
  std::size_t start = 0;
  // The last directive has no "; " after it, so its end is the policy's size, and start then lands
  // two past that and ends the loop. For "a; b" the pieces are "a" (start 0, end 1) and "b" (start
  // 3, end 4), then start is 6. An empty policy gives one empty directive.
  while (start <= policy.size()) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string_view::npos) end = policy.size();
    directives.emplace_back(policy.substr(start, end - start));
    start = end + 2;
  }
  std::sort(directives.begin(), directives.end());
  return directives;
}

// The first stored key with this ending (asset names carry build hashes).
std::string storedKeyEndingWith(std::string_view ending) {
  for (const StoredFile& file : embeddedStore().files()) {
    if (file.key.ends_with(ending)) return std::string(file.key);
  }
  // ADD_FAILURE records the failure without leaving the function, which has to return a value; the
  // calling test goes on with an empty key.
  ADD_FAILURE() << "no stored file ends with " << ending;
  return {};
}

// The counter lives inside the returned lambda, so separate calls give independent sequences. The
// first nonce is `first` itself.
NonceSource countingFrom(std::uint64_t first) {
  return [next = first]() mutable { return next++; };
}

TEST(ContentProtocolTest, RequestPath) {
  struct Case {
    std::string_view address;
    std::string_view path;
  };
  const Case cases[] = {
      {"tavrin://app", "index.html"},
      {"tavrin://app/", "index.html"},
      {"tavrin://app/?q=1#top", "index.html"},
      {"tavrin://app/index.html?q=1#top", "index.html"},
      {"tavrin://app/index.html#a?b", "index.html"},
      {"TAVRIN://APP/index.html", "index.html"},
      {"tavrin://app/assets/", "assets"},
      {"tavrin://app/assets//", "assets/"},    // only one trailing "/" goes
      {"tavrin://app//assets", "/assets"},     // only one leading "/" goes
      {"tavrin://app/a%2F", "a/"},             // the trailing "/" goes before decoding
      {"tavrin://app/assets%2Fx.css", "assets/x.css"},
      {"tavrin://app/a%20b%3f", "a b?"},
      {"tavrin://app/%C3%A9t%c3%A9", "\u00e9t\u00e9"},
      {"tavrin://app/%FFx", "\uFFFDx"},
      {"tavrin://app/%E2%82", "\uFFFD"},       // a cut-off sequence is one replacement
      {"tavrin://app/%ED%A0%80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate: each byte is replaced
      {"tavrin://app/%zz%4", "%zz%4"},         // not escapes
      {"tavrin://app/%2e%2e/%2e%2e/etc/passwd", "../../etc/passwd"},
      {"https://example.com/index.html", "index.html"},  // another origin: the empty path
      {"tavrin://apple/x.js", "index.html"},
      {"", "index.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(requestPath(c.address, privateOrigin), c.path) << c.address;
  }
}

// A path is tried as it stands, with ".html" and with "/index.html", and falls back to the shell.
// "docs" finds neither "/docs" nor "/docs.html" but does find "/docs/index.html". Backslashes and
// doubled slashes count as one "/", and a path that climbs with ".." gets the shell like a missing
// file.
TEST(ContentProtocolTest, ChooseFile) {
  testing::FixtureStore fixture({{"/index.html", "<p>shell</p>"},
                                 {"/about.html", "<p>about</p>"},
                                 {"/docs/index.html", "<p>docs</p>"},
                                 {"/assets/app.js", "let a;"}});
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"about.html", "/about.html"},
      {"about", "/about.html"},  // + ".html"
      {"docs", "/docs/index.html"},  // + "/index.html"
      {"docs/", "/docs/index.html"},
      {"assets/app.js", "/assets/app.js"},
      {"assets\\app.js", "/assets/app.js"},
      {"assets//app.js", "/assets/app.js"},
      {"/assets/app.js", "/assets/app.js"},
      {"assets/missing.js", "/index.html"},  // everything else: the page shell
      {"ASSETS/APP.JS", "/index.html"},      // keys are exact
      {"../../etc/passwd", "/index.html"},
      {"", "/index.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseFile(fixture.store(), c.path), std::optional<std::string>(c.key)) << c.path;
  }

  // With no shell stored the last fallback fails too, and only then is there no key at all.
  testing::FixtureStore withoutShell({{"/assets/app.js", "let a;"}});
  EXPECT_EQ(chooseFile(withoutShell.store(), "index.html"), std::nullopt);
}

// The order of precedence is .svg first, then the leading bytes, then the extension, and text/html
// when none of them decides.
TEST(ContentProtocolTest, MediaType) {
  struct Case {
    std::string_view path;
    std::string_view body;
    std::string_view type;
  };
  using namespace std::string_view_literals;
  // Bodies holding zero bytes need the sv suffix, since a view made from a plain literal stops at
  // the first zero. The byte order mark before "body{}" is a literal of its own because a hex
  // escape takes every hex digit that follows, and would swallow the "b".
  const Case cases[] = {
      // by extension when the leading bytes say nothing
      {"a.css", "body{}", "text/css"},
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"A.CSS", "x", "text/css"},
      {"a.csv", "1,2", "text/csv"},
      {"a.html", "plain", "text/html"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.js", "export {};", "text/javascript"},
      {"a.mjs", "x", "text/javascript"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.mp4", "x", "video/mp4"},
      {"a.bin", "x", "application/octet-stream"},
      {"a.rtf", "x", "application/rtf"},
      {"a.txt", "x", "text/plain"},
      {"a.wasm", "x", "application/wasm"},
      {"a.png", "x", "text/html"},  // not in the table
      {"index", "x", "text/html"},  // no extension
      {"a.js", "", "text/javascript"},
      // leading bytes win over the extension
      {"a.js", "<!DOCTYPE html>\n<html>", "text/html"},
      {"a.css", " \n\t<html lang=en>", "text/html"},
      {"a.js", "<script>", "text/html"},
      {"a.js", "<Body>", "text/html"},
      {"a.js", "<scripts>", "text/javascript"},  // the tag must end there
      {"a.js", "<html", "text/javascript"},
      {"a.txt", "\x89PNG\r\n\x1A\n", "image/png"},
      {"a.txt", "GIF89a", "image/gif"},
      {"a.txt", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"a.txt", "\0\0\1\0\1\0"sv, "image/vnd.microsoft.icon"},
      {"a.txt", "%PDF-1.7", "application/pdf"},
      {"a.txt", "PK\3\4", "application/zip"},
      {"a.js", "\0asm\1\0\0\0"sv, "application/wasm"},
      {"a.txt", "RIFF\0\0\0\0WEBPVP8 "sv, "image/webp"},
      {"a.html", "\xEF\xBB\xBFplain", "text/html"},  // a byte order mark says only "text"
      {"a.css", "\xEF\xBB\xBF" "body{}", "text/css"},
      // .svg goes by extension only
      {"a.svg", "<svg/>", "image/svg+xml"},
      {"a.svg", "<html>", "image/svg+xml"},
      {"a.svg", "\x89PNG\r\n\x1A\n", "image/svg+xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mediaType(c.path, bytesOf(c.body)), c.type) << c.path << " " << c.body;
  }
}

TEST(ContentProtocolTest, PagePolicy) {
  struct Case {
    std::string_view configured;
    std::string_view page;
    std::vector<std::string> hashes;
    std::string_view policy;
    std::string_view pageAfter;
  };
  // New sources go after the configured ones, nonces before hashes. Script placeholders are
  // numbered before style ones wherever they stand in the page: with the count starting at 7, the
  // two scripts get 7 and 8 and the style between them gets 9. A directive that needs a source but
  // is absent is added with 'self', and one lacking 'self' gains it; a style-src with no nonce to
  // add is not created.
  const Case cases[] = {
      {"default-src 'self'; script-src 'self'", "<p>", {"'sha256-A'"}, "default-src 'self'; script-src 'self' 'sha256-A'",
       "<p>"},
      {" default-src  'self' ;;script-src 'self'", "<p>", {}, "default-src 'self'; script-src 'self'", "<p>"},
      {"default-src 'self'", "<p>", {"'sha256-A'", "'sha256-B'"},
       "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'", "<p>"},
      {"script-src 'unsafe-inline'", "<p>", {"'sha256-A'"}, "script-src 'unsafe-inline' 'self' 'sha256-A'", "<p>"},
      {"default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'wasm-unsafe-eval'",
       R"(<script nonce="__TAVRIN_SCRIPT_NONCE__"></script><style nonce="__TAVRIN_STYLE_NONCE__"></style>)"
       R"(<script nonce="__TAVRIN_SCRIPT_NONCE__"></script>)",
       {"'sha256-A'"},
       "default-src 'self'; style-src 'self' 'unsafe-inline' 'nonce-9'; "
       "script-src 'self' 'wasm-unsafe-eval' 'nonce-7' 'nonce-8' 'sha256-A'",
       R"(<script nonce="7"></script><style nonce="9"></style><script nonce="8"></script>)"},
      {"default-src 'self'", R"(<style nonce="__TAVRIN_STYLE_NONCE__">)", {},
       "default-src 'self'; style-src 'self' 'nonce-7'", R"(<style nonce="7">)"},
  };
  for (const Case& c : cases) {
    // pagePolicy writes the nonces into the page it is given, so each row works on its own copy.
    std::string page(c.page);
    EXPECT_EQ(pagePolicy(c.configured, page, c.hashes, countingFrom(7)), c.policy) << c.configured;
    EXPECT_EQ(page, c.pageAfter);
  }
}

TEST(ContentProtocolTest, ServesTheDocument) {
  const std::string script = storedKeyEndingWith(".js");
  const std::string style = storedKeyEndingWith(".css");
  const std::string module = storedKeyEndingWith(".wasm");
  std::string styleEscaped = style;
  // Searching from position 1 skips the leading "/", so a key such as "/assets/x.css" becomes
  // "/assets%2Fx.css" and must still reach the same file. The key needs a second "/": without one
  // find returns npos and replace throws.
  styleEscaped.replace(styleEscaped.find('/', 1), 1, "%2F");

  struct Case {
    std::string address;
    std::string key;
    std::string_view type;
  };
  const std::string origin(privateOrigin);
  const Case cases[] = {
      {origin, "/index.html", "text/html"},
      {origin + "/", "/index.html", "text/html"},
      {origin + "/index.html?seed=3#queue", "/index.html", "text/html"},
      {origin + "/index", "/index.html", "text/html"},
      {origin + "/assets/missing.js", "/index.html", "text/html"},
      {origin + script, script, "text/javascript"},
      {origin + style, style, "text/css"},
      {origin + styleEscaped, style, "text/css"},
      {origin + module, module, "application/wasm"},
  };
  for (const Case& c : cases) {
    const Response response = respond(embeddedStore(), c.address, privateOrigin, configuredPolicy);
    EXPECT_EQ(response.status, 200) << c.address;
    EXPECT_EQ(response.header("content-type"), std::string(c.type)) << c.address;
    EXPECT_EQ(response.header("ACCESS-CONTROL-ALLOW-ORIGIN"), origin) << c.address;
    // Only HTML answers carry a policy, and that goes by the file served: the missing .js address
    // gets the shell and so has one.
    EXPECT_EQ(response.header("Content-Security-Policy").has_value(), c.key.ends_with(".html")) << c.address;
    // For the shell this also means that nothing was rewritten on the way out, which holds as long
    // as the embedded page has no nonce placeholders and is valid UTF-8.
    EXPECT_EQ(response.body, embeddedStore().lookup(c.key)) << c.address;
  }
}

TEST(ContentProtocolTest, PageShellPolicyHoldsTheScriptHash) {
  const std::vector<std::string> hashes = embeddedStore().hashesFor("/index.html");
  // Fatal, because hashes[0] is read next. The hash is appended to the expected text, so
  // script-src has to stay the last directive there.
  ASSERT_EQ(hashes.size(), 1u);
  const std::vector<std::string> expected = directivesOf(
      "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'wasm-unsafe-eval' " + hashes[0]);

  const Response first = respond(embeddedStore(), "tavrin://app/index.html", privateOrigin, configuredPolicy);
  const Response second = respond(embeddedStore(), "tavrin://app/", privateOrigin, configuredPolicy);
  ASSERT_TRUE(first.header("Content-Security-Policy"));
  ASSERT_TRUE(second.header("Content-Security-Policy"));
  EXPECT_EQ(directivesOf(*first.header("Content-Security-Policy")), expected);
  EXPECT_EQ(directivesOf(*second.header("Content-Security-Policy")), expected);
}

TEST(ContentProtocolTest, NoncesReachThePageAndItsPolicy) {
  testing::FixtureStore fixture(
      {{"/index.html", R"(<!doctype html><script nonce="__TAVRIN_SCRIPT_NONCE__" src="/a.js"></script>)"}},
      {"'sha256-A'"});
  // The largest 64-bit value shows that nonces are written as unsigned decimals in both places; a
  // signed conversion would give -1. The page has one placeholder, so the counter is never asked
  // for a value past it.
  const Response response =
      respond(fixture.store(), "tavrin://app/", privateOrigin, "script-src 'self'", countingFrom(18446744073709551615u));
  EXPECT_EQ(textOf(response.body), R"(<!doctype html><script nonce="18446744073709551615" src="/a.js"></script>)");
  EXPECT_EQ(response.header("Content-Security-Policy"), "script-src 'self' 'nonce-18446744073709551615' 'sha256-A'");
  EXPECT_EQ(response.header("Content-Type"), "text/html");
}

TEST(ContentProtocolTest, PageTextIsDecodedAsUtf8) {
  // The two bytes C3 A9 are a valid "é" and stay, while the lone FF becomes U+FFFD, the bytes EF
  // BF BD.
  testing::FixtureStore fixture({{"/index.html", "<p>caf\xC3\xA9 \xFF</p>"}, {"/raw.bin", "\xFF\xFE"}});
  EXPECT_EQ(textOf(respond(fixture.store(), "tavrin://app", privateOrigin, configuredPolicy).body),
            "<p>caf\xC3\xA9 \xEF\xBF\xBD</p>");
  EXPECT_EQ(textOf(respond(fixture.store(), "tavrin://app/raw.bin", privateOrigin, configuredPolicy).body),
            "\xFF\xFE");  // other files go out byte for byte
}

TEST(ContentProtocolTest, NothingToServeIsAnError) {
  testing::FixtureStore fixture({{"/assets/app.js", "let a;"}});
  // The message names the path as requestPath leaves it, without the query and the trailing "/",
  // and not the fallback that was tried last.
  const Response response = respond(fixture.store(), "tavrin://app/docs/?x=1", privateOrigin, configuredPolicy);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.header("Content-Type"), "text/plain");
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "tavrin://app");
  EXPECT_FALSE(response.header("Content-Security-Policy"));
  EXPECT_EQ(textOf(response.body), "asset not found: docs");
}

TEST(ContentProtocolTest, SecureNoncesDiffer) {
  // Two draws can show only that the source is not a constant; tests that need exact nonces use
  // countingFrom instead.
  EXPECT_NE(secureRandomNonce(), secureRandomNonce());
}

}  // namespace
}  // namespace tavrin::desktop
