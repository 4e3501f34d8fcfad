/*
 * Cuts a WebKit context menu down to the permitted entries just before it is shown. The signal
 * handler filters the menu in place, submenus included, then tidies the separators around what was
 * removed. If nothing is left, it tells WebKit not to show the menu.
 */
#include "platform/gtk/gtk_context_menu.h"

#include <vector>

namespace tavrin::desktop {
namespace {

bool isSeparator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item); }

// Separators only between entries, one at a time.
void tidySeparators(WebKitContextMenu* menu) {
  // Removal waits until the walk is over, because taking an item out would free the list node the
  // loop still has to step from.
  std::vector<WebKitContextMenuItem*> extra;
  bool lastWasEntry = false;
  WebKitContextMenuItem* pending = nullptr;  // a separator kept if an entry follows
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    if (!isSeparator(item)) {
      lastWasEntry = true;
      pending = nullptr;
      continue;
    }
    // For separator, Cut, separator, separator, Copy, separator: the first has no entry before it,
    // the third follows another separator and the last is still pending at the end, so these three
    // go and the second stays.
    if (!lastWasEntry) {
      extra.push_back(item);
    } else {
      pending = item;
      lastWasEntry = false;
    }
  }
  if (pending) extra.push_back(pending);
  for (WebKitContextMenuItem* item : extra) webkit_context_menu_remove(menu, item);
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  filterContextMenu(menu);
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;  // TRUE: show nothing
}

}  // namespace

bool keepsContextMenuAction(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK: return false;
    // An action not listed above stays, which includes the value WebKit reports for separators;
    // those are left for tidySeparators to judge.
    default: return true;
  }
}

void filterContextMenu(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> dropped;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    if (!keepsContextMenuAction(webkit_context_menu_item_get_stock_action(item))) {
      dropped.push_back(item);
    } else if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
      filterContextMenu(submenu);
      // Counted only after the recursive call, since filtering may just have emptied the submenu;
      // its entry would then open nothing.
      if (webkit_context_menu_get_n_items(submenu) == 0) dropped.push_back(item);
    }
  }
  for (WebKitContextMenuItem* item : dropped) webkit_context_menu_remove(menu, item);
  tidySeparators(menu);
}

void wireContextMenu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
}

}  // namespace tavrin::desktop
