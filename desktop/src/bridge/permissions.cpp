/*
 * Decides whether a bridge call may go ahead, from the command's name, the window's label and the
 * page's origin, and words the refusal when it may not. A name starting with "plugin:" is split
 * into family and command and looked up in the first table; any other name must stand whole in the
 * second. Both kinds are allowed only for the granted window showing the private origin. The
 * tables are constant, so an answer depends on nothing but the three inputs.
 */
#include "bridge/permissions.h"

#include <algorithm>

namespace tavrin::desktop {

// Queries, path and event helpers, images, menus and tray icons, and the
// shell's open command. Family order, then command order within a family.
const std::array<GrantedCommand, 93> grantedCommands{{
    {"app", "bundle_type"},
    {"app", "identifier"},
    {"app", "name"},
    {"app", "register_listener"},
    {"app", "remove_listener"},
    {"app", "supports_multiple_windows"},
    {"app", "version"},
    {"app", "framework_version"},
    {"event", "emit"},
    {"event", "emit_to"},
    {"event", "listen"},
    {"event", "unlisten"},
    {"image", "from_bytes"},
    {"image", "from_path"},
    {"image", "new"},
    {"image", "rgba"},
    {"image", "size"},
    {"menu", "append"},
    {"menu", "create_default"},
    {"menu", "get"},
    {"menu", "insert"},
    {"menu", "is_checked"},
    {"menu", "is_enabled"},
    {"menu", "items"},
    {"menu", "new"},
    {"menu", "popup"},
    {"menu", "prepend"},
    {"menu", "remove"},
    {"menu", "remove_at"},
    {"menu", "set_accelerator"},
    {"menu", "set_as_app_menu"},
    {"menu", "set_as_help_menu_for_nsapp"},
    {"menu", "set_as_window_menu"},
    {"menu", "set_as_windows_menu_for_nsapp"},
    {"menu", "set_checked"},
    {"menu", "set_enabled"},
    {"menu", "set_icon"},
    {"menu", "set_text"},
    {"menu", "text"},
    {"path", "basename"},
    {"path", "dirname"},
    {"path", "extname"},
    {"path", "is_absolute"},
    {"path", "join"},
    {"path", "normalize"},
    {"path", "resolve"},
    {"path", "resolve_directory"},
    {"resources", "close"},
    {"shell", "open"},
    {"tray", "get_by_id"},
    {"tray", "new"},
    {"tray", "remove_by_id"},
    {"tray", "set_icon"},
    {"tray", "set_icon_as_template"},
    {"tray", "set_icon_with_as_template"},
    {"tray", "set_menu"},
    {"tray", "set_show_menu_on_left_click"},
    {"tray", "set_temp_dir_path"},
    {"tray", "set_title"},
    {"tray", "set_tooltip"},
    {"tray", "set_visible"},
    {"webview", "get_all_webviews"},
    {"webview", "internal_toggle_devtools"},
    {"webview", "webview_position"},
    {"webview", "webview_size"},
    {"window", "activity_name"},
    {"window", "available_monitors"},
    {"window", "current_monitor"},
    {"window", "cursor_position"},
    {"window", "get_all_windows"},
    {"window", "inner_position"},
    {"window", "inner_size"},
    {"window", "internal_toggle_maximize"},
    {"window", "is_always_on_top"},
    {"window", "is_closable"},
    {"window", "is_decorated"},
    {"window", "is_enabled"},
    {"window", "is_focused"},
    {"window", "is_fullscreen"},
    {"window", "is_maximizable"},
    {"window", "is_maximized"},
    {"window", "is_minimizable"},
    {"window", "is_minimized"},
    {"window", "is_resizable"},
    {"window", "is_visible"},
    {"window", "monitor_from_point"},
    {"window", "outer_position"},
    {"window", "outer_size"},
    {"window", "primary_monitor"},
    {"window", "scale_factor"},
    {"window", "scene_identifier"},
    {"window", "theme"},
    {"window", "title"},
}};

// A command missing here is answered as not found before its window or origin is looked at. The
// array's size must match the entries: one too many does not compile, and one too few leaves an
// empty name at the end, which would match an empty command.
const std::array<std::string_view, 29> grantedApplicationCommands{{
    "export_save_csv",
    "host_today",
    "outreach_record",
    "outreach_record_rows",
    "outreach_void",
    "outreach_for_panel",
    "outreach_for_row",
    "outreach_export",
    "panel_list",
    "panel_import_start",
    "panel_import_status",
    "panel_import_cancel",
    "panel_rename",
    "panel_remove",
    "panel_open",
    "panel_rows",
    "panel_roster",
    "panel_patient",
    "panel_row",
    "panel_measures",
    "panel_measure_export",
    "panel_export_csv",
    "panel_measures_export",
    "panel_mailing_export",
    "panel_outreach_for_panel",
    "panel_outreach_for_row",
    "panel_outreach_record",
    "panel_outreach_record_rows",
    "panel_outreach_void",
}};

namespace {

// The families whose commands the permission set decides.
constexpr std::string_view families[] = {"app",       "event", "image", "menu",    "path",
                                         "resources", "shell", "tray",  "webview", "window"};

}  // namespace

CallCheck checkCall(std::string_view command, std::string_view windowLabel, PageOrigin origin) {
  constexpr std::string_view prefix = "plugin:";
  const std::size_t bar = command.find('|');
  if (!command.starts_with(prefix)) {
    // The whole name is compared, case and all, so "host_today" matches and "host_today|x" does
    // not.
    const bool own = std::find(grantedApplicationCommands.begin(), grantedApplicationCommands.end(), command) !=
                     grantedApplicationCommands.end();
    if (!own) return CallCheck::notFound;
    return windowLabel == grantedWindow && origin == PageOrigin::privateOrigin ? CallCheck::allowed
                                                                               : CallCheck::notAllowed;
  }
  if (bar == std::string_view::npos) return CallCheck::notFound;
  // "plugin:path|join" has its bar at 11 and a prefix of 7 characters, giving family "path" and
  // name "join". The prefix holds no bar, so the subtraction cannot go below zero. The first bar
  // splits, and a later one stays in the name.
  const std::string_view family = command.substr(prefix.size(), bar - prefix.size());
  const std::string_view name = command.substr(bar + 1);
  // An unknown family is not found from whichever page it is called; from here on a refusal is
  // always notAllowed.
  if (std::find(std::begin(families), std::end(families), family) == std::end(families)) return CallCheck::notFound;
  // Window and origin come before the name, so another page gets the same answer for a granted
  // command as for one that is not.
  if (windowLabel != grantedWindow || origin != PageOrigin::privateOrigin) return CallCheck::notAllowed;
  // Family and name must match in the same entry: "image|new" and "menu|new" are granted, but
  // "path|new" is not, though both words occur in the table.
  const bool granted = std::any_of(grantedCommands.begin(), grantedCommands.end(),
                                   [&](const GrantedCommand& c) { return c.family == family && c.name == name; });
  return granted ? CallCheck::allowed : CallCheck::notAllowed;
}

// Everything but notFound reads as not allowed, CallCheck::allowed included, so this is meant for
// a check that refused. The command appears in the text just as it was received.
std::string refusalText(std::string_view command, CallCheck check) {
  std::string text = "Command ";
  text.append(command);
  text += check == CallCheck::notFound ? " not found" : " not allowed by ACL";
  return text;
}

// Code and text are chosen by the same test, so they agree. The field stays empty because the
// command is refused, not one of its arguments.
BridgeError callRefusal(std::string_view command, CallCheck check) {
  return {check == CallCheck::notFound ? ErrorCode::notFound : ErrorCode::refused, "", refusalText(command, check)};
}

}  // namespace tavrin::desktop
