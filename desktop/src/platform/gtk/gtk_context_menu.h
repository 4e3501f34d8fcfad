#pragma once
#include <webkit2/webkit2.h>

namespace tavrin::desktop {

// The web view's context menu offers what edits and copies text, and nothing
// that navigates (back, forward, stop, reload, open link), opens another
// window, downloads or opens the inspector: the program has one window and
// no downloads.
bool keepsContextMenuAction(WebKitContextMenuAction action);

// Removes the entries the menu does not keep, in submenus too, then the
// separators left at either end or next to another; submenus left empty go.
void filterContextMenu(WebKitContextMenu* menu);

// Filters every context menu of `view`; one left empty is not shown.
void wireContextMenu(WebKitWebView* view);

}  // namespace tavrin::desktop
