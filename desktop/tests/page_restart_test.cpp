// The window loads its page again after the web process ends, but not again
// and again, and hands the new page its notice.
#include "bridge/page_restart.h"

#include <gtest/gtest.h>

namespace tavrin::desktop {
namespace {

using std::chrono::seconds;

TEST(PageRestarts, AtMostThreeLoadsInAMinute) {
  PageRestarts restarts;
  const auto t0 = std::chrono::steady_clock::time_point{} + seconds(1000);
  EXPECT_TRUE(restarts.allow(t0));
  EXPECT_TRUE(restarts.allow(t0 + seconds(10)));
  EXPECT_TRUE(restarts.allow(t0 + seconds(20)));
  EXPECT_FALSE(restarts.allow(t0 + seconds(30)));  // a page that keeps ending
  EXPECT_FALSE(restarts.allow(t0 + seconds(59)));
  EXPECT_TRUE(restarts.allow(t0 + seconds(60)));  // the first has left the minute
  EXPECT_FALSE(restarts.allow(t0 + seconds(61)));
}

TEST(PageRestarts, TheNoticeIsAScriptString) {
  EXPECT_EQ(pageNoticeScript(pageRestartedNotice),
            "window.__tavrinPageNotice = \"The window's page stopped and was reloaded; nothing recorded was lost.\";");
  EXPECT_EQ(pageNoticeScript("a \"quoted\" </script>\n"),
            "window.__tavrinPageNotice = \"a \\\"quoted\\\" </script>\\n\";");
}

}  // namespace
}  // namespace tavrin::desktop
