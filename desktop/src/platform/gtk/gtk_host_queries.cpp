/*
 * Answers questions about the window, the monitors and the day, opens addresses and runs the file
 * dialogs. Window geometry is read afresh at each call and scaled from GTK's logical units to
 * device pixels, with neutral values when there is no window. A dialog works in two halves: the
 * choose call stores the caller's continuation and returns, and a later main-loop callback takes
 * it out and runs it under the guard. The stored continuation also marks that kind of dialog as
 * open.
 */
#include "platform/gtk/gtk_host_queries.h"

#include "tavrin/outreach/outreach_dates.h"

namespace tavrin::desktop {
namespace {

// GDK gives the geometry in logical units, so position and size are both multiplied by the
// monitor's own factor: 1920 by 1080 at factor 2 is reported as 3840 by 2160. A monitor without a
// model name gets an empty one.
MonitorInfo describeMonitor(GdkMonitor* monitor) {
  MonitorInfo info;
  const char* model = gdk_monitor_get_model(monitor);
  info.name = model ? model : "";
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int factor = gdk_monitor_get_scale_factor(monitor);
  info.position = {area.x * factor, area.y * factor};
  info.size = {area.width * factor, area.height * factor};
  info.scaleFactor = factor;
  return info;
}

}  // namespace

// Null in two cases: there is no window, or its widget is not realized yet. Callers have to handle
// both.
GdkWindow* GtkHostQueries::gdkWindow() { return window_ ? gtk_widget_get_window(window_) : nullptr; }

// The fallback is 1, so that multiplying by it without a window leaves a value unchanged.
int GtkHostQueries::scale() { return window_ ? gtk_widget_get_scale_factor(window_) : 1; }

std::string GtkHostQueries::windowTitle() {
  const gchar* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
  return title ? title : "";
}

// Measures the web view's allocation, not the window's, so the frame is not counted.
Size GtkHostQueries::innerSize() {
  if (!view_) return {};
  GtkWidget* view = GTK_WIDGET(view_);
  return {gtk_widget_get_allocated_width(view) * scale(), gtk_widget_get_allocated_height(view) * scale()};
}

Size GtkHostQueries::outerSize() {
  GdkWindow* window = gdkWindow();
  // Without a GDK window there are no frame extents to ask for, so the view's size stands in,
  // which is zero when there is no view either.
  if (!window) return innerSize();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  return {frame.width * scale(), frame.height * scale()};
}

Position GtkHostQueries::innerPosition() {
  GdkWindow* window = gdkWindow();
  if (!window) return {};
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  return {x * scale(), y * scale()};
}

Position GtkHostQueries::outerPosition() {
  GdkWindow* window = gdkWindow();
  if (!window) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  return {frame.x * scale(), frame.y * scale()};
}

double GtkHostQueries::scaleFactor() { return scale(); }

std::chrono::year_month_day GtkHostQueries::today() {
  if (extension_)
    if (const auto fixed = extension_->fixedToday()) return *fixed;
  return outreach::localToday();
}

bool GtkHostQueries::isMaximized() { return window_ && gtk_window_is_maximized(GTK_WINDOW(window_)); }

bool GtkHostQueries::isMinimized() {
  GdkWindow* window = gdkWindow();
  return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED);
}

bool GtkHostQueries::isFullscreen() {
  GdkWindow* window = gdkWindow();
  return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN);
}

bool GtkHostQueries::isFocused() { return window_ && gtk_window_is_active(GTK_WINDOW(window_)); }

bool GtkHostQueries::isVisible() { return window_ && gtk_widget_get_visible(window_); }

std::vector<MonitorInfo> GtkHostQueries::monitors() {
  std::vector<MonitorInfo> found;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return found;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  // The primary monitor comes first and the loop skips it, so it is not listed twice. Where the
  // display names no primary, the loop adds the monitors in GDK's order.
  if (primary) found.push_back(describeMonitor(primary));
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor && monitor != primary) found.push_back(describeMonitor(monitor));
  }
  return found;
}

std::optional<MonitorInfo> GtkHostQueries::currentMonitor() {
  GdkWindow* window = gdkWindow();
  GdkDisplay* display = gdk_display_get_default();
  if (!window || !display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
  if (!monitor) return std::nullopt;
  return describeMonitor(monitor);
}

// The desktop's default handler for the address kind, started without a shell.
std::optional<std::string> GtkHostQueries::openWithDefaultHandler(std::string_view address) {
  // A C string would end at a NUL and name another address than the one checked.
  if (address.find('\0') != std::string_view::npos) return std::string("the address holds a NUL character");
  // The extension sees the address only after the NUL check. An empty result means success here; a
  // string is the reason for the failure.
  if (extension_ && extension_->takeLaunch(address)) return std::nullopt;
  GError* error = nullptr;
  const std::string uri(address);
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::nullopt;
  // The message belongs to the error, so it is copied before the error is cleared.
  std::string description = error ? error->message : "unknown error";
  g_clear_error(&error);
  return description;
}

// The save dialog: GTK's own, or the desktop portal's where there is one.
// The answer comes back through the main loop, never from inside this call.
bool GtkHostQueries::chooseSavePath(std::string_view suggestedName, SaveChoice chosen) {
  // A continuation still stored means a dialog is waiting for its answer. On false the new
  // continuation is dropped uncalled, so the caller must settle its own side, as the download code
  // does by cancelling.
  if (saving_) return false;
  saving_ = std::move(chosen);
  if (extension_) {
    if (std::optional<HostExtension::SaveDialogAnswer> answer = extension_->answerSaveDialog(suggestedName)) {
      struct Answer {
        GtkHostQueries* host;
        std::optional<std::string> path;
      };
      // The idle source lets this call return true before the continuation runs, just as with a
      // real dialog. Its destroy notify frees the answer; the host is held by bare pointer and
      // must still exist when the source runs.
      g_idle_add_full(
          G_PRIORITY_DEFAULT_IDLE,
          [](gpointer data) -> gboolean {
            auto* a = static_cast<Answer*>(data);
            a->host->settleSave(std::move(a->path));
            return G_SOURCE_REMOVE;
          },
          new Answer{this, std::move(answer->path)}, [](gpointer data) { delete static_cast<Answer*>(data); });
      return true;
    }
  }

  GtkWindow* parent = window_ ? GTK_WINDOW(window_) : nullptr;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Export the work queue", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // The download code allows overwriting on the strength of this confirmation, so the two must
  // change together.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, std::string(suggestedName).c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(&GtkHostQueries::onSaveResponse), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return true;
}

// Any response but accept, closing the dialog included, leaves the path empty. The continuation
// still runs then, so that its owner can release what it holds.
void GtkHostQueries::onSaveResponse(GtkNativeDialog* dialog, gint response, gpointer self) {
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);  // the reference gtk_file_chooser_native_new gave
  static_cast<GtkHostQueries*>(self)->settleSave(std::move(path));
}

void GtkHostQueries::settleSave(std::optional<std::string> path) {
  // The slot is emptied before the call so that the continuation may open the next dialog. Moving
  // from a std::function leaves its state unspecified, and the slot is tested as the open mark,
  // hence the explicit null.
  SaveChoice chosen = std::move(saving_);
  saving_ = nullptr;
  if (!chosen) return;
  guard_([&] { chosen(std::move(path)); });
}

// The open dialog of an export: several .json / .ndjson files, or one folder.
// As the save dialog, answered through the main loop.
bool GtkHostQueries::chooseOpenPaths(OpenChoice mode, OpenChosen chosen) {
  if (opening_) return false;
  opening_ = std::move(chosen);
  if (extension_) {
    if (std::optional<HostExtension::OpenDialogAnswer> answer = extension_->answerOpenDialog(mode)) {
      struct Answer {
        GtkHostQueries* host;
        std::vector<std::string> paths;
      };
      g_idle_add_full(
          G_PRIORITY_DEFAULT_IDLE,
          [](gpointer data) -> gboolean {
            auto* a = static_cast<Answer*>(data);
            a->host->settleOpen(std::move(a->paths));
            return G_SOURCE_REMOVE;
          },
          new Answer{this, std::move(answer->paths)}, [](gpointer data) { delete static_cast<Answer*>(data); });
      return true;
    }
  }

  const bool folder = mode == OpenChoice::folder;
  GtkWindow* parent = window_ ? GTK_WINDOW(window_) : nullptr;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      folder ? "Import a FHIR export folder" : "Import FHIR export files", parent,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Import", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Multiple selection and the name filter serve the file mode only; the folder mode picks a
  // single folder.
  if (!folder) {
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "FHIR export (*.json, *.ndjson)");
    gtk_file_filter_add_pattern(filter, "*.json");
    gtk_file_filter_add_pattern(filter, "*.ndjson");
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(&GtkHostQueries::onOpenResponse), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return true;
}

void GtkHostQueries::onOpenResponse(GtkNativeDialog* dialog, gint response, gpointer self) {
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The list and its strings are the caller's to free, so each name is copied first. An accepted
    // dialog that yields no names ends as an empty list, the same answer as cancel.
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* node = names; node; node = node->next) paths.emplace_back(static_cast<const gchar*>(node->data));
    g_slist_free_full(names, g_free);
  }
  g_object_unref(dialog);  // the reference gtk_file_chooser_native_new gave
  static_cast<GtkHostQueries*>(self)->settleOpen(std::move(paths));
}

void GtkHostQueries::settleOpen(std::vector<std::string> paths) {
  // Same order as in settleSave: empty the slot, then call.
  OpenChosen chosen = std::move(opening_);
  opening_ = nullptr;
  if (!chosen) return;
  guard_([&] { chosen(std::move(paths)); });
}

}  // namespace tavrin::desktop
