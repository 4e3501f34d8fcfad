#include <gtest/gtest.h>

#include <string_view>

#include "protocol/navigation_policy.h"

namespace tavrin::desktop {
namespace {

using Kind = NavigationKind;

TEST(NavigationPolicyTest, OnlyTheUsersLinkClickLeavesThePrivateOrigin) {
  const struct {
    Navigation navigation;
    bool allowed;
  } cases[] = {
      // The private origin, however the navigation came about.
      {{"tavrin://app/index.html", Kind::other, false, false}, true},
      {{"tavrin://app/", Kind::reload, false, false}, true},
      {{"tavrin://app", Kind::formSubmitted, false, true}, true},
      {{"tavrin://app/assets/index-A.js", Kind::other, false, false}, true},
      {{"blob:tavrin://app/0b6e1f3c-1", Kind::linkClicked, false, false}, true},
      // Another origin: a link the user clicks, nothing else.
      {{"https://example.org/", Kind::linkClicked, true, false}, true},
      {{"https://example.org/", Kind::linkClicked, false, false}, false},  // a script's click()
      {{"https://example.org/", Kind::linkClicked, true, true}, false},
      {{"http://127.0.0.1:1/", Kind::other, false, false}, false},  // location = …
      {{"http://127.0.0.1:1/", Kind::other, true, false}, false},
      {{"http://127.0.0.1:1/", Kind::formSubmitted, true, false}, false},
      {{"http://127.0.0.1:1/", Kind::formResubmitted, false, false}, false},
      {{"http://127.0.0.1:1/", Kind::backForward, true, false}, false},
      {{"http://127.0.0.1:1/", Kind::reload, false, false}, false},
      {{"http://127.0.0.1:1/", Kind::other, false, true}, false},  // a refresh or redirect
      {{"data:text/html,<p>x", Kind::other, false, false}, false},
      {{"about:blank", Kind::other, false, false}, false},
      // Addresses that only look like the private origin.
      {{"tavrin://app.example.org/", Kind::other, false, false}, false},
      {{"tavrin://app@example.org/", Kind::other, false, false}, false},
      {{"tavrin://application/", Kind::other, false, false}, false},
      {{"blob:https://example.org/tavrin://app/", Kind::other, false, false}, false},
      {{"blob:blob:tavrin://app/1", Kind::other, false, false}, false},
  };
  for (const auto& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so one run reports all the wrong rows. The kind
    // is printed as its number.
    EXPECT_EQ(navigationAllowed(c.navigation), c.allowed)
        << c.navigation.target << " kind " << static_cast<int>(c.navigation.kind) << " gesture "
        << c.navigation.userGesture << " redirect " << c.navigation.redirect;
  }
}

TEST(NavigationPolicyTest, OnlyThePrivateOriginsDownloadsReachTheSaveDialog) {
  const struct {
    std::string_view download;
    std::string_view page;
    DownloadDecision decision;
  } cases[] = {
      {"blob:tavrin://app/0b6e1f3c-1", "tavrin://app/index.html", DownloadDecision::askWhereToSave},
      {"tavrin://app/assets/index-A.css", "tavrin://app/", DownloadDecision::askWhereToSave},
      // Another origin's file, or a download started while another origin shows.
      {"http://127.0.0.1:8000/report.csv", "tavrin://app/index.html", DownloadDecision::refuse},
      {"http://127.0.0.1:8000/report.csv", "http://127.0.0.1:8000/", DownloadDecision::refuse},
      {"blob:http://127.0.0.1:8000/0b6e1f3c-1", "http://127.0.0.1:8000/", DownloadDecision::refuse},
      {"blob:tavrin://app/0b6e1f3c-1", "http://127.0.0.1:8000/", DownloadDecision::refuse},
      {"tavrin://app/assets/index-A.css", "https://example.org/", DownloadDecision::refuse},
      {"tavrin://app/assets/index-A.css", "blob:https://example.org/1", DownloadDecision::refuse},
      // No origin at all.
      {"data:text/csv,a,b", "tavrin://app/index.html", DownloadDecision::refuse},
      {"about:blank", "tavrin://app/index.html", DownloadDecision::refuse},
      {"tavrin://app/x", "", DownloadDecision::refuse},
      {"", "tavrin://app/", DownloadDecision::refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decideDownload(c.download, c.page), c.decision) << c.download << " from " << c.page;
  }
}

}  // namespace
}  // namespace tavrin::desktop
