/*
 * Works the host's window from inside its own process, so a test can act on the page and read back
 * what the host made of it. The flow starts in attach: the first committed load starts a script
 * that waits for the work queue, and its "true" leads to the shown_ callback, from which the owner
 * can make further calls. Scripts and screenshots finish later on the main loop and report through
 * a callback. The window and view pointers are shared by the methods and go null when the window
 * is destroyed, after which calls give neutral answers instead of touching dead widgets.
 */
#include "probe_view.h"

#include <cairo.h>

#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace tavrin::desktop::probe {
namespace {

// Settles once the page has painted the work queue: the table is looked for
// at every animation frame; the frame that first holds it has been painted
// by the time the next frame's callback and the timer after it run.
constexpr std::string_view workQueueShownScript = R"(
await new Promise((resolve) => {
  const check = () => {
    if (document.querySelector('main table')) requestAnimationFrame(() => setTimeout(resolve, 0));
    else requestAnimationFrame(check);
  };
  check();
});
return true;)";

}  // namespace

// Keeps plain pointers without taking references, and hands `this` to both signals, so the
// ProbeView must outlive the window and the view.
void ProbeView::attach(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
  g_signal_connect(view, "load-changed", G_CALLBACK(&ProbeView::onLoadChanged), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&ProbeView::onDestroy), this);
}

void ProbeView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* probe = static_cast<ProbeView*>(self);
  // Later commits, such as a reload or a page coming back after its web process died, find
  // watching_ set and do not start a second wait, which would call shown_ again.
  if (event == WEBKIT_LOAD_COMMITTED && !probe->watching_) {
    probe->watching_ = true;
    guarded([probe] { probe->waitForWorkQueue(); });
  }
}

void ProbeView::onDestroy(GtkWidget*, gpointer self) {
  auto* probe = static_cast<ProbeView*>(self);
  probe->window_ = nullptr;
  probe->view_ = nullptr;
}

// Only the script's own final return gives "true". A script error arrives as a JSON object and a
// closed window as "null", and neither calls shown_. The view is checked again because the window
// may go while the script waits.
void ProbeView::waitForWorkQueue() {
  runScript(std::string(workQueueShownScript), [this](const std::string& json) {
    if (json == "true" && view_) shown_(*this);
  });
}

void ProbeView::runScript(const std::string& script, std::function<void(std::string json)> done) {
  // With no view, `done` runs before this method returns; otherwise it runs later from the main
  // loop. Callers must cope with both.
  if (!view_) return done("null");
  // The C callback carries a single pointer, so the function moves to the heap; the callback's
  // unique_ptr takes it back and frees it after the one call.
  auto* pending = new std::function<void(std::string)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::string)>> done(static_cast<std::function<void(std::string)>*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        guarded([&] {
          // Stays "null" when the script's value has no JSON text. The error object is built by
          // the JSON library, so quotes in a message are escaped.
          std::string json = "null";
          if (!value) {
            json = nlohmann::json{{"scriptError", error ? error->message : "unknown error"}}.dump();
          } else if (gchar* text = jsc_value_to_json(value, 0)) {
            json = text;
            g_free(text);
          }
          (*done)(json);
        });
        g_clear_error(&error);
        if (value) g_object_unref(value);
      },
      pending);
}

// The callback gets false when the window is gone, when the engine returns no surface and when the
// PNG cannot be written; the three cases are not told apart.
void ProbeView::screenshot(const std::string& pngPath, std::function<void(bool ok)> done) {
  if (!view_) return done(false);
  struct Pending {
    std::string path;
    std::function<void(bool)> done;
  };
  webkit_web_view_get_snapshot(
      view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        bool ok = false;
        if (surface) {
          ok = cairo_surface_write_to_png(surface, pending->path.c_str()) == CAIRO_STATUS_SUCCESS;
          // The finish call hands over ownership of the surface, so it is released here whether or
          // not the write succeeded.
          cairo_surface_destroy(surface);
        }
        guarded([&] { pending->done(ok); });
      },
      new Pending{pngPath, std::move(done)});
}

std::string ProbeView::windowTitle() const {
  const gchar* title = window_ ? gtk_window_get_title(window_) : nullptr;
  return title ? title : "";
}

int ProbeView::innerWidth() const { return view_ ? gtk_widget_get_allocated_width(GTK_WIDGET(view_)) : 0; }

int ProbeView::innerHeight() const { return view_ ? gtk_widget_get_allocated_height(GTK_WIDGET(view_)) : 0; }

// Two levels of "none": an unset saveAnswer_ means the probe gives no answer, while a set answer
// without a path means cancel. The name is recorded in both cases.
std::optional<HostExtension::SaveDialogAnswer> ProbeView::answerSaveDialog(std::string_view suggestedName) {
  saveDialogsAsked_.emplace_back(suggestedName);
  return saveAnswer_;
}

void ProbeView::setOpenAnswer(std::optional<std::string> path) {
  // An answer with no paths is a cancel; it differs from openAnswer_ never having been set.
  openAnswer_ = OpenDialogAnswer{};
  if (path) openAnswer_->paths.push_back(std::move(*path));
}

std::optional<HostExtension::OpenDialogAnswer> ProbeView::answerOpenDialog(OpenChoice mode) {
  openDialogsAsked_.emplace_back(mode == OpenChoice::files ? "files" : "folder");
  return openAnswer_;
}

bool ProbeView::pressKey(const std::string& accelerator) {
  guint keyval = 0;
  GdkModifierType modifiers{};
  // The parser leaves the key value 0 for text that names no key. "<Control>r" gives the key r
  // with the control modifier, "F5" a key with none.
  gtk_accelerator_parse(accelerator.c_str(), &keyval, &modifiers);
  if (keyval == 0 || !window_) return false;
  // A keyboard delivers the shifted symbol ("R" for Shift with r).
  if (modifiers & GDK_SHIFT_MASK) keyval = gdk_keyval_to_upper(keyval);
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkDisplay* display = gdk_window_get_display(target);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  guint16 keycode = 0;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // Looks up a physical key that produces the symbol and takes the first match. Without one the
  // hardware code stays 0 and the event still carries the key value.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0)
    keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops a reference on the window and frees the string, so the event needs its
    // own reference and a heap copy; otherwise the window would lose a reference it still needs.
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = modifiers;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    event->key.string = g_strdup("");
    gdk_event_set_device(event, keyboard);
    // Dispatches at once instead of queueing, so the window's handlers have run for both press and
    // release when pressKey returns.
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  return true;
}

std::optional<std::vector<int>> ProbeView::contextMenuAsShown() {
  if (!view_) return std::nullopt;
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (int action = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION + 1; action <= WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT;
       ++action) {
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_stock_action(static_cast<WebKitContextMenuAction>(action)));
    // A separator follows each action whose number divides by 5 (5, 10 and so on), so the host's
    // handler also meets separators between entries.
    if (action % 5 == 0) webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  }
  GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
  click->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view_))));
  click->button.button = GDK_BUTTON_SECONDARY;
  auto* hit = static_cast<WebKitHitTestResult*>(g_object_new(
      WEBKIT_TYPE_HIT_TEST_RESULT, "context", static_cast<guint>(WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT), nullptr));
  gboolean hidden = FALSE;
  // A handler that returns TRUE keeps the menu from showing, and that return value lands in
  // `hidden`. Handlers edit `menu` in place, so what they removed is missing from the list read
  // below.
  g_signal_emit_by_name(view_, "context-menu", menu, click, hit, &hidden);
  std::optional<std::vector<int>> left;
  if (!hidden) {
    // Set even if the host removed every entry: an empty list means a menu shown with nothing in
    // it, no list means not shown. A separator left in reads as NO_ACTION.
    left.emplace();
    for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next)
      left->push_back(webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(node->data)));
  }
  g_object_unref(hit);
  gdk_event_free(click);
  g_object_unref(menu);
  return left;
}

void ProbeView::quit() {
  // Destroying the window runs onDestroy, which clears window_, so a second quit does nothing.
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace tavrin::desktop::probe
