/*
 * Checks how a configured content security policy and a page are prepared together: pagePolicy
 * returns the finished policy and rewrites the page it is given, so that the nonces in both agree.
 * A counting source stands in for random nonces, which makes the results exact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "counting_nonces.h"
#include "protocol/page_policy.h"

namespace tavrin::desktop {
namespace {

using testing::countingFrom;

TEST(PagePolicyTest, PagePolicy) {
  struct Case {
    std::string_view configured;
    std::string_view page;
    std::vector<std::string> hashes;
    std::string_view policy;
    std::string_view pageAfter;
  };
  // Nonces go to the script placeholders first: counting from 7, the scripts get 7 and 8, and the
  // style between them gets 9. Without scripts the style gets 7. A missing script-src is added
  // when there are hashes to list.
  const Case cases[] = {
      {"default-src 'self'; script-src 'self'",
       "<p>",
       {"'sha256-A'"},
       "default-src 'self'; script-src 'self' 'sha256-A'",
       "<p>"},
      {" default-src  'self' ;;script-src 'self'", "<p>", {}, "default-src 'self'; script-src 'self'", "<p>"},
      {"default-src 'self'",
       "<p>",
       {"'sha256-A'", "'sha256-B'"},
       "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'",
       "<p>"},
      {"script-src 'unsafe-inline'", "<p>", {"'sha256-A'"}, "script-src 'unsafe-inline' 'self' 'sha256-A'", "<p>"},
      {"default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'wasm-unsafe-eval'",
       R"(<script nonce="__TAVRIN_SCRIPT_NONCE__"></script><style nonce="__TAVRIN_STYLE_NONCE__"></style>)"
       R"(<script nonce="__TAVRIN_SCRIPT_NONCE__"></script>)",
       {"'sha256-A'"},
       "default-src 'self'; style-src 'self' 'unsafe-inline' 'nonce-9'; "
       "script-src 'self' 'wasm-unsafe-eval' 'nonce-7' 'nonce-8' 'sha256-A'",
       R"(<script nonce="7"></script><style nonce="9"></style><script nonce="8"></script>)"},
      {"default-src 'self'",
       R"(<style nonce="__TAVRIN_STYLE_NONCE__">)",
       {},
       "default-src 'self'; style-src 'self' 'nonce-7'",
       R"(<style nonce="7">)"},
  };
  for (const Case& c : cases) {
    // A fresh, writable copy for each case, since the call changes it in place.
    std::string page(c.page);
    EXPECT_EQ(pagePolicy(c.configured, page, c.hashes, countingFrom(7)), c.policy) << c.configured;
    EXPECT_EQ(page, c.pageAfter);
  }
}

TEST(PagePolicyTest, SecureNoncesDiffer) { EXPECT_NE(secureRandomNonce(), secureRandomNonce()); }

}  // namespace
}  // namespace tavrin::desktop
