#pragma once
#include <webkit2/webkit2.h>

namespace tavrin::desktop {

// Wires the page zoom of a web view to the window setting `zoomHotkeys`.
// On: Ctrl with plus or minus (or the mouse wheel) zooms in or out by a
// tenth, Ctrl with 0 goes back to 100 %. Off: those keys and the wheel do
// nothing, and any other route to a zoom (a pinch gesture) is undone.
void wireZoom(WebKitWebView* view, bool zoomHotkeys);

}  // namespace tavrin::desktop
