#pragma once
// When the window's web process ends (a crash, or the system ending it for
// memory), the page is gone but the host is not: the window loads the
// document again, and the new page says why. The view comes back as it was
// kept (the panel chosen, the view state), and nothing recorded is lost: every
// step is in the host's log before the page hears it was recorded.
#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace tavrin::desktop {

inline constexpr std::string_view pageRestartedNotice =
    "The window's page stopped and was reloaded; nothing recorded was lost.";
inline constexpr std::string_view pageKeepsStoppingMessage =
    "The window's page keeps stopping. Close Tavrin Health and start it again; nothing recorded was lost.";

// A page that ends again and again is not loaded again and again: at most
// this many loads in this time, so that a page that cannot run does not
// spin the machine.
inline constexpr int maxPageRestarts = 3;
inline constexpr std::chrono::seconds pageRestartWindow{60};

class PageRestarts {
 public:
  // Whether the page may be loaded again after ending at `now`; counts it when so.
  bool allow(std::chrono::steady_clock::time_point now);

 private:
  std::deque<std::chrono::steady_clock::time_point> recent_;
};

// The script, run before the page's own, that hands the next page its
// notice as window.__tavrinPageNotice.
std::string pageNoticeScript(std::string_view notice);

}  // namespace tavrin::desktop
