// The context menu's filter on real WebKitContextMenu objects; building
// menus needs no display.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "platform/gtk/gtk_context_menu.h"

namespace tavrin::desktop {
namespace {

using Action = WebKitContextMenuAction;

// Checks the predicate by itself, one action at a time; how a whole menu is filtered is the next
// test's business.
TEST(ContextMenuTest, KeepsEditingAndDropsWhatNavigatesOrOpensElsewhere) {
  const Action dropped[] = {
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
      WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
      WEBKIT_CONTEXT_MENU_ACTION_STOP,
      WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
      WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
  };
  // NO_ACTION and CUSTOM belong here although neither is an editing command: the next test shows
  // that a separator reports NO_ACTION and an item with a submenu reports CUSTOM. If the predicate
  // refused them, it could not be used to keep separators or the spelling submenu.
  const Action kept[] = {
      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
      WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_DELETE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
      WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
      WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
      WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_CUSTOM,
  };
  // The action is streamed into the message because both loops share one line per list; a failure
  // then prints the enum's number and so tells which entry broke.
  for (Action a : dropped) EXPECT_FALSE(keepsContextMenuAction(a)) << a;
  for (Action a : kept) EXPECT_TRUE(keepsContextMenuAction(a)) << a;
}

// A new item starts with a floating reference, which appending it to a menu takes over, so the
// callers below never unref what they get from here.
WebKitContextMenuItem* stock(Action action) { return webkit_context_menu_item_new_from_stock_action(action); }

// Lists one level of a menu in order. A submenu shows up only as its parent item's action, so its
// contents need a call of their own; an empty menu gives an empty vector.
std::vector<Action> actionsOf(WebKitContextMenu* menu) {
  std::vector<Action> actions;
  // The list belongs to the menu and is only walked here, not freed.
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next)
    actions.push_back(webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(node->data)));
  return actions;
}

// Seventeen items go in and six come out. Dropping the first four leaves a separator at the top,
// dropping the two link entries leaves two separators in a row, and dropping the inspector leaves
// one at the end; of the four separators only one between PASTE and the spelling submenu survives.
TEST(ContextMenuTest, FiltersAMenuAndItsSubmenusAndTidiesSeparators) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  // Both entries are of the dropped kind, so the submenu ends up empty and its "Go" item must
  // vanish from the parent too.
  WebKitContextMenu* navigation = webkit_context_menu_new();
  webkit_context_menu_append(navigation, stock(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK));
  webkit_context_menu_append(navigation, stock(WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD));
  // One entry to keep and one to drop, which shows that the filter descends into a submenu instead
  // of judging it as a whole.
  WebKitContextMenu* spelling = webkit_context_menu_new();
  webkit_context_menu_append(spelling, stock(WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING));
  webkit_context_menu_append(spelling, stock(WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK));
  for (WebKitContextMenuItem* item : {
           stock(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK),
           stock(WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD),
           stock(WEBKIT_CONTEXT_MENU_ACTION_STOP),
           stock(WEBKIT_CONTEXT_MENU_ACTION_RELOAD),
           webkit_context_menu_item_new_separator(),
           stock(WEBKIT_CONTEXT_MENU_ACTION_CUT),
           stock(WEBKIT_CONTEXT_MENU_ACTION_COPY),
           stock(WEBKIT_CONTEXT_MENU_ACTION_PASTE),
           webkit_context_menu_item_new_separator(),
           stock(WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW),
           stock(WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK),
           webkit_context_menu_item_new_separator(),
           webkit_context_menu_item_new_with_submenu("Go", navigation),
           webkit_context_menu_item_new_with_submenu("Spelling", spelling),
           stock(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL),
           webkit_context_menu_item_new_separator(),
           stock(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT),
       })
    webkit_context_menu_append(menu, item);

  // Works in place: the same menu object is read again below.
  filterContextMenu(menu);
  const std::vector<Action> expected{WEBKIT_CONTEXT_MENU_ACTION_CUT,    WEBKIT_CONTEXT_MENU_ACTION_COPY,
                                     WEBKIT_CONTEXT_MENU_ACTION_PASTE,  WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
                                     WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL};
  EXPECT_EQ(actionsOf(menu), expected);
  // The fourth entry is a separator, the fifth the spelling submenu, which keeps its editing entry only.
  GList* items = webkit_context_menu_get_items(menu);
  // NO_ACTION alone does not prove that the entry is a separator, so its kind is asked for
  // directly. Positions count from zero.
  EXPECT_TRUE(webkit_context_menu_item_is_separator(static_cast<WebKitContextMenuItem*>(g_list_nth_data(items, 3))));
  WebKitContextMenu* left =
      webkit_context_menu_item_get_submenu(static_cast<WebKitContextMenuItem*>(g_list_nth_data(items, 4)));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(actionsOf(left), std::vector<Action>{WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING});
  // The item list is borrowed from the menu, so the menu is released only after the last check.
  g_object_unref(menu);
}

}  // namespace
}  // namespace tavrin::desktop
