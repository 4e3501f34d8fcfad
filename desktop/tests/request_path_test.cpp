/*
 * Pins down the two steps that turn an address into a stored file: requestPath reduces the address
 * to a decoded relative path, and chooseFile matches that path to a key in the store. Each test
 * walks a table and names the failing input in its message. Together the tables show that odd
 * addresses end at the page shell and do not raise errors.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "config/app_config.h"
#include "fixture_store.h"
#include "protocol/request_path.h"

namespace tavrin::desktop {
namespace {

TEST(RequestPathTest, RequestPath) {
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
      {"tavrin://app/assets//", "assets/"},  // only one trailing "/" goes
      {"tavrin://app//assets", "/assets"},   // only one leading "/" goes
      {"tavrin://app/a%2F", "a/"},           // the trailing "/" goes before decoding
      {"tavrin://app/assets%2Fx.css", "assets/x.css"},
      {"tavrin://app/a%20b%3f", "a b?"},
      {"tavrin://app/%C3%A9t%c3%A9", "\u00e9t\u00e9"},
      {"tavrin://app/%FFx", "\uFFFDx"},
      {"tavrin://app/%E2%82", "\uFFFD"},                 // a cut-off sequence is one replacement
      {"tavrin://app/%ED%A0%80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate: each byte is replaced
      {"tavrin://app/%zz%4", "%zz%4"},                   // not escapes
      {"tavrin://app/%2e%2e/%2e%2e/etc/passwd", "../../etc/passwd"},
      {"https://example.com/index.html", "index.html"},  // another origin: the empty path
      {"tavrin://apple/x.js", "index.html"},
      {"", "index.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(requestPath(c.address, privateOrigin), c.path) << c.address;
  }
}

TEST(RequestPathTest, ChooseFile) {
  testing::FixtureStore fixture({{"/index.html", "<p>shell</p>"},
                                 {"/about.html", "<p>about</p>"},
                                 {"/docs/index.html", "<p>docs</p>"},
                                 {"/assets/app.js", "let a;"}});
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  // For "docs" neither "/docs" nor "/docs.html" is in the store, so "/docs/index.html" is found.
  // Backslashes and doubled slashes are evened out before the lookup.
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"about.html", "/about.html"},
      {"about", "/about.html"},      // + ".html"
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

  // The fallback needs the shell to exist: without "/index.html" the result is no key at all, even
  // when other files are stored.
  testing::FixtureStore withoutShell({{"/assets/app.js", "let a;"}});
  EXPECT_EQ(chooseFile(withoutShell.store(), "index.html"), std::nullopt);
}

}  // namespace
}  // namespace tavrin::desktop
