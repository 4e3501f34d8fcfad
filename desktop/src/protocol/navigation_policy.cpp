/*
 * Decides navigations and downloads by comparing the origin that pageOriginOf finds in an address
 * with the private one; both decisions go through ofPrivateOrigin.
 */
#include "protocol/navigation_policy.h"

#include "bridge/page_origin.h"

namespace tavrin::desktop {

bool ofPrivateOrigin(std::string_view address) {
  // A blob: address carries the origin that made it after the scheme.
  constexpr std::string_view blobScheme = "blob:";
  if (address.starts_with(blobScheme)) address.remove_prefix(blobScheme.size());
  return pageOriginOf(address) == PageOrigin::privateOrigin;
}

bool navigationAllowed(const Navigation& navigation) {
  if (ofPrivateOrigin(navigation.target)) return true;
  return navigation.kind == NavigationKind::linkClicked && navigation.userGesture && !navigation.redirect;
}

DownloadDecision decideDownload(std::string_view downloadAddress, std::string_view pageAddress) {
  if (ofPrivateOrigin(downloadAddress) && ofPrivateOrigin(pageAddress)) return DownloadDecision::askWhereToSave;
  return DownloadDecision::refuse;
}

}  // namespace tavrin::desktop
