#pragma once
#include <string_view>

namespace tavrin::desktop {

// How a navigation of the web view came about, as the web engine tells it.
enum class NavigationKind { linkClicked, formSubmitted, backForward, reload, formResubmitted, other };

struct Navigation {
  std::string_view target;  // the address to be loaded
  NavigationKind kind = NavigationKind::other;
  bool userGesture = false;  // started by the user's click or key, not by script alone
  bool redirect = false;     // a server's or a refresh's redirection of a load
};

// Whether the web view may load `target`. The private origin (and its blob:
// addresses) may always be loaded, whoever asks. Another origin, or an
// address without one, only when the user follows a link: a link the user
// clicks navigates the window, while script, forms, refreshes, history steps
// and redirections never take the window away from the workbench.
bool navigationAllowed(const Navigation& navigation);

// What becomes of a download: a download of the private origin started while
// the window shows the private origin goes through the save dialog; any
// other is cancelled before anything is written.
enum class DownloadDecision { askWhereToSave, refuse };
DownloadDecision decideDownload(std::string_view downloadAddress, std::string_view pageAddress);

// Whether `address` belongs to the private origin: "tavrin://app" and the
// addresses under it, and blob: addresses the private origin made.
bool ofPrivateOrigin(std::string_view address);

}  // namespace tavrin::desktop
