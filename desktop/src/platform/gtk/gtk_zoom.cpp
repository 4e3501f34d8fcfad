/*
 * Turns Ctrl key presses and Ctrl wheel turns on a web view into zoom changes, or swallows them,
 * as the caller chooses. wireZoom connects one of two sets of signal handlers; both sets read keys
 * through zoomKeyOf, so they agree on what a zoom key is. The current level is kept by the view
 * itself.
 */
#include "platform/gtk/gtk_zoom.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace tavrin::desktop {
namespace {

constexpr double zoomStep = 0.1;
constexpr double smallestZoom = 0.3;
constexpr double largestZoom = 3.0;

enum class ZoomKey { none, in, out, reset };

ZoomKey zoomKeyOf(const GdkEventKey* event) {
  if (!(event->state & GDK_CONTROL_MASK)) return ZoomKey::none;
  switch (event->keyval) {
    case GDK_KEY_plus:
    // On many layouts plus is Shift with the equals key, so Ctrl with that key zooms in without
    // Shift too.
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: return ZoomKey::in;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract: return ZoomKey::out;
    case GDK_KEY_0:
    case GDK_KEY_KP_0: return ZoomKey::reset;
    default: return ZoomKey::none;
  }
}

void zoomBy(WebKitWebView* view, double step) {
  const double level = webkit_web_view_get_zoom_level(view) + step;
  // Clamping makes a step from 2.95 end at 3.0, not 3.05.
  webkit_web_view_set_zoom_level(view, std::clamp(level, smallestZoom, largestZoom));
}

// TRUE ends the signal's emission, so the view's own handling does not see a zoom key; FALSE lets
// other keys go on to the page.
gboolean zoomWithKeys(GtkWidget* widget, GdkEventKey* event, gpointer) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  switch (zoomKeyOf(event)) {
    case ZoomKey::in: zoomBy(view, zoomStep); return TRUE;
    case ZoomKey::out: zoomBy(view, -zoomStep); return TRUE;
    case ZoomKey::reset: webkit_web_view_set_zoom_level(view, 1.0); return TRUE;
    case ZoomKey::none: return FALSE;
  }
  return FALSE;
}

gboolean zoomWithWheel(GtkWidget* widget, GdkEventScroll* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  double dx = 0, dy = 0;
  if (event->direction == GDK_SCROLL_UP) {
    dy = -1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    dy = 1;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
  }
  // Only the sign of dy counts: a smooth delta of -0.2 zooms in by a full step. A purely sideways
  // scroll leaves dy at 0 and changes nothing, but is still swallowed.
  if (dy != 0) zoomBy(WEBKIT_WEB_VIEW(widget), dy < 0 ? zoomStep : -zoomStep);
  return TRUE;
}

// The keys that zoom when zooming is on are swallowed when it is off; Ctrl
// with 0 reaches the page, as there is no zoom to undo.
gboolean blockZoomKeys(GtkWidget*, GdkEventKey* event, gpointer) {
  const ZoomKey key = zoomKeyOf(event);
  return key == ZoomKey::in || key == ZoomKey::out ? TRUE : FALSE;
}

gboolean blockZoomWheel(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) ? TRUE : FALSE;
}

void undoZoom(WebKitWebView* view, GParamSpec*, gpointer) {
  // Setting the level fires this notification again; the test ends that second round.
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

}  // namespace

void wireZoom(WebKitWebView* view, bool zoomHotkeys) {
  if (zoomHotkeys) {
    g_signal_connect(view, "key-press-event", G_CALLBACK(zoomWithKeys), nullptr);
    g_signal_connect(view, "scroll-event", G_CALLBACK(zoomWithWheel), nullptr);
    return;
  }
  g_signal_connect(view, "key-press-event", G_CALLBACK(blockZoomKeys), nullptr);
  g_signal_connect(view, "scroll-event", G_CALLBACK(blockZoomWheel), nullptr);
  // Connected in this branch alone: with the hotkeys on it would revert each step.
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(undoZoom), nullptr);
}

}  // namespace tavrin::desktop
