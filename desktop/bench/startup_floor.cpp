// The floor of the start-up benchmark: the least a GTK 3 + WebKitGTK program
// does to paint a page from a custom scheme. It opens a window of the host's
// size, with the two engine settings the host has: the sandbox on (the host
// keeps it) and compositing off (with it, the engine's default, this program
// takes about 80 MB and half a second more, which the host does not pay).
// It reports when the page has painted and, --wait-ms later, the memory of
// its process tree, as one JSON line: {"msToPaint":…,"pssKb":…}.
//
//   tavrin-startup-floor [--wait-ms N]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <iostream>
#include <string>

#include "process_figures.h"

namespace {

constexpr char page[] = "<!doctype html><meta charset=utf-8><title>Floor</title><p>A trivial page.</p>";

// The same test of a painted page as the probe's: the frame that first holds
// the paragraph has been painted by the time the next frame's callback and
// the timer after it run.
constexpr char paintedScript[] = R"(
await new Promise((resolve) => {
  const check = () => {
    if (document.querySelector('p')) requestAnimationFrame(() => setTimeout(resolve, 0));
    else requestAnimationFrame(check);
  };
  check();
});
return true;)";

struct Run {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  unsigned waitMs = 2000;
  long long msToPaint = -1;
  bool watching = false;
};

void answer(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* body = g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
  webkit_uri_scheme_request_finish(request, body, static_cast<gint64>(std::strlen(page)), "text/html");
  g_object_unref(body);
}

gboolean report(gpointer data) {
  auto* run = static_cast<Run*>(data);
  const long long pss = tavrin::desktop::probe::totalPssKb();
  std::cout << "{\"msToPaint\":" << run->msToPaint << ",\"pssKb\":" << pss << "}" << std::endl;
  gtk_widget_destroy(run->window);
  return G_SOURCE_REMOVE;
}

void painted(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<Run*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    std::cerr << "floor: " << (error ? error->message : "script failed") << std::endl;
    g_clear_error(&error);
    gtk_main_quit();
    return;
  }
  g_object_unref(value);
  run->msToPaint = tavrin::desktop::probe::msSinceProcessStart();
  g_timeout_add(run->waitMs, &report, run);
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* run = static_cast<Run*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || run->watching) return;
  run->watching = true;
  webkit_web_view_call_async_javascript_function(view, paintedScript, -1, nullptr, nullptr, nullptr, nullptr, &painted,
                                                 run);
}

}  // namespace

int main(int argc, char** argv) {
  Run run;
  if (argc == 3 && std::string(argv[1]) == "--wait-ms") {
    run.waitMs = static_cast<unsigned>(std::stoul(argv[2]));
  } else if (argc != 1) {
    std::cerr << "usage: tavrin-startup-floor [--wait-ms N]\n";
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "floor: cannot open display\n";
    return 1;
  }

  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "floor", &answer, nullptr, nullptr);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  run.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  g_signal_connect(run.view, "load-changed", G_CALLBACK(&loadChanged), &run);

  run.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(run.window), 1440, 900);
  gtk_container_add(GTK_CONTAINER(run.window), GTK_WIDGET(run.view));
  g_signal_connect(run.window, "destroy", G_CALLBACK(&gtk_main_quit), nullptr);
  webkit_web_view_load_uri(run.view, "floor://page/");
  gtk_widget_show_all(run.window);
  gtk_main();
  g_object_unref(context);
  return run.msToPaint < 0 ? 1 : 0;
}
