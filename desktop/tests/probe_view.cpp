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

void ProbeView::attach(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
  g_signal_connect(view, "load-changed", G_CALLBACK(&ProbeView::onLoadChanged), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&ProbeView::onDestroy), this);
}

void ProbeView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* probe = static_cast<ProbeView*>(self);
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

void ProbeView::waitForWorkQueue() {
  runScript(std::string(workQueueShownScript), [this](const std::string& json) {
    if (json == "true" && view_) shown_(*this);
  });
}

void ProbeView::runScript(const std::string& script, std::function<void(std::string json)> done) {
  if (!view_) return done("null");
  auto* pending = new std::function<void(std::string)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::string)>> done(static_cast<std::function<void(std::string)>*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        guarded([&] {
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

void ProbeView::quit() {
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace tavrin::desktop::probe
