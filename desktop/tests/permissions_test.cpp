/*
 * Checks the table of granted commands and the decision made for a single call. The first test
 * counts the table's rows and looks for grants that must not be there. The second feeds command,
 * window and origin to checkCall and compares the result with allowed, notAllowed or notFound,
 * then checks the text that refusalText makes of a refusal. The tests share no state and need no
 * order. A change to the grants has to be matched here, in the totals and often in the cases.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "bridge/permissions.h"

namespace tavrin::desktop {
namespace {

TEST(PermissionsTest, GrantsNinetyThreeDistinctCommandsInTenFamilies) {
  std::set<std::string> names;
  std::map<std::string, int> perFamily;
  for (const GrantedCommand& c : grantedCommands) {
    // The set drops a repeated pair while the map counts it again. A duplicate row therefore shows
    // as a family count that is too high, with the number of names unchanged.
    names.insert(std::string(c.family) + "|" + std::string(c.name));
    ++perFamily[std::string(c.family)];
  }
  EXPECT_EQ(names.size(), 93u);
  // The counts add up to the 93 names above. The maps are compared whole, so a family that is new
  // or missing fails as surely as a wrong count.
  const std::map<std::string, int> expected{{"app", 8},     {"event", 4},     {"image", 5}, {"menu", 22},
                                            {"path", 8},    {"resources", 1}, {"shell", 1}, {"tray", 12},
                                            {"webview", 4}, {"window", 28}};
  EXPECT_EQ(perFamily, expected);
  for (const GrantedCommand& c : grantedCommands) {
    // Nothing that changes a window or web view, and nothing that runs a program.
    EXPECT_FALSE(c.family == "window" && c.name.starts_with("set_")) << c.name;
    // Opening is the one shell command that may be granted; execute and spawn are tried by name in
    // the next test.
    EXPECT_FALSE(c.family == "shell" && c.name != "open") << c.name;
  }
}

TEST(PermissionsTest, DecidesCallsAndWordsRefusals) {
  struct Case {
    const char* command;
    const char* window;
    PageOrigin origin;
    CallCheck expected;
  };
  // A command that is known but not granted is notAllowed, as plugin:window|set_title is, while
  // one that is not known at all is notFound. For export_save_csv the window and the origin are
  // changed one at a time, which shows that either alone is enough to refuse. Names must match
  // exactly: a trailing space, the shortened panel_import, and plugin:host|today in place of
  // host_today are all notFound.
  const Case cases[] = {
      {"plugin:app|name", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"plugin:shell|open", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"plugin:window|inner_size", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"plugin:window|set_title", "main", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"plugin:window|close", "main", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"plugin:webview|create_webview_window", "main", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"plugin:shell|execute", "main", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"plugin:shell|spawn", "main", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"plugin:app|app_hide", "main", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"plugin:app|name", "other", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"plugin:app|name", "main", PageOrigin::other, CallCheck::notAllowed},
      {"plugin:fs|read_file", "main", PageOrigin::privateOrigin, CallCheck::notFound},
      {"greet", "main", PageOrigin::privateOrigin, CallCheck::notFound},
      {"plugin:app", "main", PageOrigin::privateOrigin, CallCheck::notFound},
      {"export_save_csv", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"export_save_csv", "other", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"export_save_csv", "main", PageOrigin::other, CallCheck::notAllowed},
      {"plugin:export|save_csv", "main", PageOrigin::privateOrigin, CallCheck::notFound},
      {"export_save_csv ", "main", PageOrigin::privateOrigin, CallCheck::notFound},
      {"outreach_void", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"outreach_void", "other", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"outreach_void", "main", PageOrigin::other, CallCheck::notAllowed},
      {"host_today", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"host_today", "other", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"host_today", "main", PageOrigin::other, CallCheck::notAllowed},
      {"plugin:host|today", "main", PageOrigin::privateOrigin, CallCheck::notFound},
      {"outreach_record_rows", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"outreach_record_rows", "other", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"outreach_record_rows", "main", PageOrigin::other, CallCheck::notAllowed},
      {"panel_import_start", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"panel_import_start", "other", PageOrigin::privateOrigin, CallCheck::notAllowed},
      {"panel_import_start", "main", PageOrigin::other, CallCheck::notAllowed},
      {"panel_remove", "main", PageOrigin::privateOrigin, CallCheck::allowed},
      {"panel_remove", "main", PageOrigin::other, CallCheck::notAllowed},
      {"panel_import", "main", PageOrigin::privateOrigin, CallCheck::notFound},
      {"plugin:panel|list", "main", PageOrigin::privateOrigin, CallCheck::notFound},
  };
  // The message on failure gives the command only. Several rows share one, so the window and
  // origin have to be found by comparing the expected results.
  for (const Case& c : cases) EXPECT_EQ(checkCall(c.command, c.window, c.origin), c.expected) << c.command;

  // The page receives these texts as they are, and the panel command tests compare the ACL wording
  // letter by letter, so a change here has to be made there too.
  EXPECT_EQ(refusalText("plugin:window|set_title", CallCheck::notAllowed),
            "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(refusalText("greet", CallCheck::notFound), "Command greet not found");
}

}  // namespace
}  // namespace tavrin::desktop
