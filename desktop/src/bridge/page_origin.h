#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::desktop {

// Whose page a bridge message comes from. Messages carry no frame, and the
// bridge script exists in the top frame only, so the top document decides.
enum class PageOrigin { privateOrigin, other };

// The origin of `address` as "scheme://host[:port]", the way the URL parser
// reads it: scheme and host in ASCII lower case, an empty port dropped, path,
// query and fragment ignored. Nothing for an address without an authority or
// with user information (which no page of the private origin has).
std::optional<std::string> originOf(std::string_view address);

// The origin of the top document at `address`: the private origin for every
// address whose `originOf` is "tavrin://app" ("tavrin://app/…",
// "TAVRIN://APP/…", "tavrin://app?x"), another origin for everything else.
PageOrigin pageOriginOf(std::string_view address);

// The web view's match pattern for the pages the bridge is injected into:
// the private origin's pages. The web engine matches scheme and host without
// regard to case, as `pageOriginOf` does, so every page that gets the bridge
// is one whose calls are answered.
std::string privatePagePattern();

}  // namespace tavrin::desktop
