#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tavrin::desktop {

// What the GTK backend hands a build that extends it (the test probe): the
// window and its web view, once both exist and before the first navigation
// starts. Both stay valid until the window's "destroy" signal.
class HostExtension {
 public:
  virtual ~HostExtension() = default;
  virtual void attach(GtkWindow* window, WebKitWebView* view) = 0;
};

}  // namespace tavrin::desktop
