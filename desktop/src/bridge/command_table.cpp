/*
 * Answers the page's commands from one table that pairs a name with a handler and the thread it
 * runs on. The router finds the record here and calls its handler with the arguments, the
 * configuration and the host's values. A handler returns a finished reply, or a dialog step whose
 * continuation makes the reply once the user has chosen. Handlers marked for the worker get a null
 * window pointer, so they work from the arguments and the host's values. Outreach and panel
 * commands pass through shared helpers that check the service first and then the arguments.
 */
#include "bridge/command_table.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/csv_export.h"
#include "bridge/outreach_commands.h"
#include "bridge/save_destination.h"
#include "bridge/url_validation.h"
#include "outreach/outreach_service.h"
#include "panels/panel_service.h"
#include "tavrin/outreach/outreach_dates.h"

namespace tavrin::desktop {

// A missing key, a value of another type and arguments that are not an object all give nothing, so
// {"mode": 3} reads like {}. An empty text is still a value. The key is looked for before it is
// read, because the JSON library's const lookup must not be used on a missing key.
std::optional<std::string> Call::text(const char* key) const {
  if (!args.is_object() || !args.contains(key) || !args[key].is_string()) return std::nullopt;
  return args[key].get<std::string>();
}

namespace {

using Json = nlohmann::json;

// The JSON library reads a braced list of pairs that start with a text as an object:
// ok({{"started", false}}) carries {"started": false}. A list meant to stay a list therefore needs
// Json::array.
BridgeReply ok(Json value) { return {true, std::move(value)}; }
BridgeReply fail(BridgeError error) { return refusedReply(error); }
BridgeReply fail(ErrorCode code, std::string field, std::string text) {
  return refusedReply(code, std::move(field), std::move(text));
}
// The field names the argument at fault, so the page can tie the message to it; it is empty when
// the arguments as a whole are wrong.
BridgeReply badArgument(std::string field, std::string text) {
  return fail(ErrorCode::badArgument, std::move(field), std::move(text));
}
BridgeReply notAnObject() { return badArgument("", "the arguments must be an object"); }
BridgeReply noOutreachLog() { return fail(ErrorCode::unavailable, "", "the outreach log is not kept for this window"); }
BridgeReply noPanels() { return fail(ErrorCode::unavailable, "", "imported panels are not kept for this window"); }

// The outreach commands answer from the log in the application's data folder.
BridgeReply outreachCall(const Call& c, OutreachCommand command) {
  OutreachService* log = c.host.outreach;
  // The missing log is reported before the arguments are looked at, so a window without one gives
  // the same answer whatever the page sends.
  if (!log) return noOutreachLog();
  if (!c.args.is_object()) return notAnObject();
  return seedOutreachCommand(*log, command, c.args);
}

// The panel commands answer from the library in the application's data folder.
template <class Command>
BridgeReply panelCall(const Call& c, Command command) {
  // `command` may be a pointer to a PanelService method or a callable that takes the service
  // first, as std::invoke accepts both. panel_list uses the second form because list() takes no
  // arguments.
  PanelService* panels = c.host.panels;
  if (!panels) return noPanels();
  if (!c.args.is_object()) return notAnObject();
  PanelService::Reply reply = std::invoke(command, *panels, c.args);
  // The service's flag and value go on unchanged, so a failure reaches the page in the form the
  // service gave it.
  return {reply.ok, std::move(reply.value)};
}

// An imported panel's command, answered as of the host's day.
template <class Command>
BridgeReply importedPanelCall(const Call& c, Command command) {
  PanelService* panels = c.host.panels;
  if (!panels) return noPanels();
  if (!c.args.is_object()) return notAnObject();
  // The router reads the day before it queues the call. A call made just before midnight and run
  // just after it is still answered for the day it was made.
  PanelService::Reply reply = std::invoke(command, *panels, c.args, c.host.today);
  return {reply.ok, std::move(reply.value)};
}

// An outreach command on an imported panel's own log.
BridgeReply panelOutreachCall(const Call& c, OutreachCommand command) {
  PanelService* panels = c.host.panels;
  if (!panels) return noPanels();
  if (!c.args.is_object()) return notAnObject();
  // The lookup gives either a service with its panel or an error, so the service is tested before
  // anything else is used. The command then runs on the panel this lookup found, not on one read
  // again from the arguments.
  PanelService::PanelOutreach log = panels->outreachLog(c.args, c.host.today);
  if (!log.service) return fail(std::move(log.error));
  return outreachCommand(*log.service, log.panel, command, c.args);
}

// panel_import_start {mode: "files"|"folder"}: the open dialog, then the
// import on a thread of its own: {started: false} when nothing was chosen,
// {started: true, importId} once the import of the chosen files or folder
// runs. The page never sees the chosen paths.
CommandAnswer panelImportStart(const Call& c) {
  // The pointer is also captured by the continuation below, so the service has to live until the
  // dialog is answered, not just until this handler returns.
  PanelService* panels = c.host.panels;
  if (!panels) return noPanels();
  // No separate object check is needed: text() gives nothing for arguments that are not an object,
  // and the call ends as a bad mode.
  const auto mode = c.text("mode");
  if (!mode || (*mode != "files" && *mode != "folder"))
    return badArgument("mode", "mode must be \"files\" or \"folder\"");
  // Asked before the dialog, so the user does not choose files for an import that would be turned
  // down. The dialog can stay open for a while, so startImport's own refusal is passed on as well.
  if (auto refusal = panels->importRefusal()) return fail(std::move(*refusal));
  return OpenStep{*mode == "files" ? OpenChoice::files : OpenChoice::folder,
                  [panels](std::vector<std::string> paths) -> BridgeReply {
                    // Cancelling arrives as an empty list and is a successful answer, not an
                    // error.
                    if (paths.empty()) return ok({{"started", false}});
                    PanelService::Reply started = panels->startImport(std::move(paths));
                    return {started.ok, std::move(started.value)};
                  }};
}

// Writes bytes to the path the user chose in the save dialog, or settles the
// call as not saved when the user cancels, either answer with the fields of
// `said` besides. Nothing is written in the folder of the window's outreach
// log.
SaveStep saveThroughDialog(const Call& c, std::string suggestedName, std::string bytes, Json said = Json::object()) {
  // The log's path is copied now because the continuation runs after the dialog closes, when the
  // Call handed to this handler is gone. For the same reason the continuation must capture values
  // and not `c`.
  std::optional<std::filesystem::path> logFile;
  if (c.host.outreach) logFile = c.host.outreach->file();
  return {std::move(suggestedName),
          [bytes = std::move(bytes), logFile = std::move(logFile),
           said = std::move(said)](std::optional<std::string> path) -> BridgeReply {
            // Stays empty when the user cancels or the window has no log. Otherwise the chosen
            // path is checked against the log's place, and the result must be looked at before the
            // write below.
            std::optional<std::string> refused;
            if (path && logFile) refused = saveDestinationProblem(*path, *logFile);
            // The lambda is not mutable, so its captures are const and `said` is copied before
            // fields are added. With {"patients": 2, "rowIds": [...]} a save adds "saved": true
            // and the path, and a cancel adds "saved": false.
            Json answer = said;
            if (!path) {
              answer["saved"] = false;
              return ok(std::move(answer));
            }
            if (refused) return fail(ErrorCode::refused, "", std::move(*refused));
            // A value here is the text of a failure. The call then settles as an error, without
            // the fields of `said`.
            if (auto error = writeFileAtomically(*path, bytes)) return fail(ErrorCode::io, "", std::move(*error));
            answer["saved"] = true;
            answer["path"] = *path;
            return ok(std::move(answer));
          }};
}

// An imported panel's file through the save dialog, made as of the host's
// day: panel_measure_export {panelId, measure, period?, format} (a measure's
// CSV or MeasureReport bundle), panel_export_csv {panelId, q?, status?,
// site?, sort?, population?} (every row of the work queue's choice) and
// panel_measures_export {panelId, period?} (the Measures summary).
CommandAnswer panelFileExport(const Call& c, PanelFile (PanelService::*make)(const Json&, PanelService::Day)) {
  PanelService* panels = c.host.panels;
  if (!panels) return noPanels();
  if (!c.args.is_object()) return notAnObject();
  // The file is made in full before the dialog is shown. Bad arguments are thus reported without a
  // dialog, and the bytes wait in the continuation, so the saved file shows the panel as it was at
  // the call, not at the moment of saving.
  PanelFile made = (panels->*make)(c.args, c.host.today);
  if (!made.error.empty()) return fail(std::move(made.error));
  return saveThroughDialog(c, made.suggestedName, std::move(made.bytes));
}

// panel_mailing_export {panelId, q?, status?, site?, sort?, population?}
// (see panelMailingCsv): the mailing file of the work queue's choice through
// the save dialog, as of the host's day → {saved, path?, patients, rowIds}:
// the file's records and the gap rows it lists (what a letter sent for each
// is recorded against). When no patient of the choice has a gap no dialog is
// shown: {saved: false, patients: 0, rowIds: []}.
CommandAnswer panelMailingExport(const Call& c) {
  PanelService* panels = c.host.panels;
  if (!panels) return noPanels();
  if (!c.args.is_object()) return notAnObject();
  PanelMailing made = panels->mailing(c.args, c.host.today);
  // The error is tested before the counts are used, as they describe a file only when one was
  // made.
  if (!made.file.error.empty()) return fail(std::move(made.file.error));
  // These fields are in the answer after a cancel too, so a caller must look at `saved` before it
  // records letters against the row ids.
  Json said{{"patients", made.patients}, {"rowIds", std::move(made.rowIds)}};
  if (made.patients == 0) {
    said["saved"] = false;
    return ok(std::move(said));
  }
  return saveThroughDialog(c, made.file.suggestedName, std::move(made.file.bytes), std::move(said));
}

// outreach_export {}: the whole log as CSV through the save dialog.
CommandAnswer outreachExport(const Call& c) {
  OutreachService* log = c.host.outreach;
  if (!log) return noOutreachLog();
  BridgeReply csv = outreachCsv(*log);
  // A failed reply is returned as it is. Reading its value as text further down would throw if the
  // value were not a text.
  if (!csv.ok) return csv;
  return saveThroughDialog(c, "tavrin-outreach-log.csv", csv.value.get<std::string>());
}

// export_save_csv {suggestedName, contents}: the save dialog, then the file.
// Nothing is shown unless both arguments are good, and nothing is written
// anywhere but the path the user chose.
CommandAnswer exportSaveCsv(const Call& c) {
  // The arguments are checked in order, the name before the contents, so when both are wrong the
  // answer names suggestedName. The name is just a proposal for the dialog; the path written to
  // comes from the user.
  const auto name = c.text("suggestedName");
  if (!name) return badArgument("suggestedName", "suggestedName must be a text");
  if (auto problem = suggestedNameProblem(*name)) return badArgument("suggestedName", std::move(*problem));
  auto contents = c.text("contents");
  if (!contents) return badArgument("contents", "contents must be a text");
  if (auto problem = contentsProblem(*contents)) return badArgument("contents", std::move(*problem));
  return saveThroughDialog(c, *name, std::move(*contents));
}

Json sizeJson(Size s) { return {{"width", s.width}, {"height", s.height}}; }
Json positionJson(Position p) { return {{"x", p.x}, {"y", p.y}}; }
// Position and size are nested objects, the same shapes the window commands answer with.
Json monitorJson(const MonitorInfo& m) {
  return {{"name", m.name},
          {"position", positionJson(m.position)},
          {"size", sizeJson(m.size)},
          {"scaleFactor", m.scaleFactor}};
}

// POSIX path helpers on texts; nothing touches the file system.
std::string dirnameOf(const std::string& path) {
  // Slashes at the end do not count: for "/a/b//" `end` is 3, the slash before "b" is at 2, and
  // the result is "/a". A path of slashes alone gives "/", and an empty one gives ".".
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "." : "/";
  const std::size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  // Steps back over a run of slashes, so "a//b" gives "a" and not "a/". When nothing but slashes
  // is left, as in "/a", the parent is the root.
  const std::size_t keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

std::string basenameOf(const std::string& path) {
  // For "/a/b//" the last character that is not a slash is at 3 and the slash before it at 2, so
  // the result is the one character from 3, "b". Slashes alone give "/", and an empty path stays
  // empty.
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "" : "/";
  const std::size_t slash = path.rfind('/', end);
  return path.substr(slash == std::string::npos ? 0 : slash + 1,
                     end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

// Works part by part on the text: "/a/./b/../c" keeps "a", drops ".", adds "b", removes it at
// "..", and adds "c", giving "/a/c". Symbolic links are not followed, so "link/.." is removed
// whatever the link points to.
std::string normalizePath(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The bound includes the size itself: after "a/" the loop starts once more at the end, where
  // substr gives an empty part that is skipped. `at` moves past the slash on each turn, so the
  // loop ends.
  while (at <= path.size()) {
    const std::size_t next = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, next - at);
    if (part == "..") {
      // A ".." removes the name before it but not an earlier "..", so "../../x" stays as it is. At
      // the root of an absolute path there is nothing above, and "/../x" becomes "/x".
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = next + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  // A relative path whose parts cancel out, such as "a/..", becomes "." and not an empty text.
  return out.empty() ? "." : out;
}

std::string joinTooManyParts() { return "paths holds more than " + std::to_string(joinPartLimit) + " parts"; }
std::string joinTooLong() { return "paths are longer than " + std::to_string(joinLengthLimit) + " bytes in all"; }

constexpr CommandThread window = CommandThread::window;
constexpr CommandThread worker = CommandThread::worker;

// Every command the host has a handler for, with the thread it runs on.
const std::map<std::string, CommandRecord, std::less<>>& commandTable() {
  // Built once, on the first lookup, and unchanged after that, so a pointer to a record stays good
  // on the worker too. std::less<> lets a string_view be looked up without making a string. A
  // handler that uses c.window must be marked `window`, since the router hands the others a null
  // pointer. A new entry must also pass the router's checkCall before the page can call it.
  static const std::map<std::string, CommandRecord, std::less<>> table{
      {"plugin:app|name", {window, [](const Call& c) { return ok(std::string(c.config.identity.productName)); }}},
      {"plugin:app|identifier", {window, [](const Call& c) { return ok(std::string(c.config.identity.identifier)); }}},
      {"plugin:app|version", {window, [](const Call& c) { return ok(std::string(c.config.identity.version)); }}},

      {"plugin:window|title", {window, [](const Call& c) { return ok(c.window->windowTitle()); }}},
      {"plugin:window|inner_size", {window, [](const Call& c) { return ok(sizeJson(c.window->innerSize())); }}},
      {"plugin:window|outer_size", {window, [](const Call& c) { return ok(sizeJson(c.window->outerSize())); }}},
      {"plugin:window|inner_position",
       {window, [](const Call& c) { return ok(positionJson(c.window->innerPosition())); }}},
      {"plugin:window|outer_position",
       {window, [](const Call& c) { return ok(positionJson(c.window->outerPosition())); }}},
      {"plugin:window|scale_factor", {window, [](const Call& c) { return ok(c.window->scaleFactor()); }}},
      {"plugin:window|is_maximized", {window, [](const Call& c) { return ok(c.window->isMaximized()); }}},
      {"plugin:window|is_minimized", {window, [](const Call& c) { return ok(c.window->isMinimized()); }}},
      {"plugin:window|is_fullscreen", {window, [](const Call& c) { return ok(c.window->isFullscreen()); }}},
      {"plugin:window|is_focused", {window, [](const Call& c) { return ok(c.window->isFocused()); }}},
      {"plugin:window|is_visible", {window, [](const Call& c) { return ok(c.window->isVisible()); }}},
      {"plugin:window|is_decorated", {window, [](const Call& c) { return ok(c.config.windows[0].decorations); }}},
      {"plugin:window|is_resizable", {window, [](const Call& c) { return ok(c.config.windows[0].resizable); }}},
      {"plugin:window|is_maximizable", {window, [](const Call& c) { return ok(c.config.windows[0].maximizable); }}},
      {"plugin:window|is_minimizable", {window, [](const Call& c) { return ok(c.config.windows[0].minimizable); }}},
      {"plugin:window|is_closable", {window, [](const Call& c) { return ok(c.config.windows[0].closable); }}},
      {"plugin:window|is_always_on_top", {window, [](const Call& c) { return ok(c.config.windows[0].alwaysOnTop); }}},
      {"plugin:window|is_enabled", {window, [](const Call&) { return ok(true); }}},
      {"plugin:window|get_all_windows",
       {window, [](const Call& c) { return ok(Json::array({std::string(c.config.windows[0].label)})); }}},
      {"plugin:window|available_monitors",
       {window,
        [](const Call& c) {
          Json list = Json::array();
          for (const MonitorInfo& m : c.window->monitors()) list.push_back(monitorJson(m));
          return ok(std::move(list));
        }}},
      {"plugin:window|primary_monitor",
       {window,
        [](const Call& c) {
          // The first monitor in the host's list is answered as the primary one, so the list's
          // order matters. An empty list gives null, not an error.
          const std::vector<MonitorInfo> all = c.window->monitors();
          return ok(all.empty() ? Json(nullptr) : monitorJson(all.front()));
        }}},
      {"plugin:window|current_monitor",
       {window,
        [](const Call& c) {
          const std::optional<MonitorInfo> m = c.window->currentMonitor();
          return ok(m ? monitorJson(*m) : Json(nullptr));
        }}},

      {"plugin:webview|get_all_webviews",
       {window,
        [](const Call& c) {
          // Reads the first configured window, so the configuration must hold at least one. The
          // outer Json::array keeps the single object inside a list.
          const std::string label(c.config.windows[0].label);
          return ok(Json::array({{{"windowLabel", label}, {"label", label}}}));
        }}},
      {"plugin:webview|webview_size", {window, [](const Call& c) { return ok(sizeJson(c.window->innerSize())); }}},
      {"plugin:webview|webview_position",
       {window,
        [](const Call&) {
          // The origin goes with webview_size above, which answers the window's whole inner size.
          return ok(positionJson({0, 0}));
        }}},

      {"plugin:path|basename",
       {window,
        [](const Call& c) -> BridgeReply {
          const auto path = c.text("path");
          if (!path) return badArgument("path", "missing path");
          std::string base = basenameOf(*path);
          // The ending is compared as plain text, dot included: "report.csv" with ".csv" gives
          // "report", but with "csv" it gives "report.". The size must be greater, so a file named
          // just ".csv" keeps its name.
          if (const auto ext = c.text("ext"); ext && base.size() > ext->size() && base.ends_with(*ext))
            base.resize(base.size() - ext->size());
          return ok(base);
        }}},
      {"plugin:path|dirname",
       {window,
        [](const Call& c) -> BridgeReply {
          const auto path = c.text("path");
          return path ? ok(dirnameOf(*path)) : badArgument("path", "missing path");
        }}},
      {"plugin:path|extname",
       {window,
        [](const Call& c) -> BridgeReply {
          const auto path = c.text("path");
          if (!path) return badArgument("path", "missing path");
          const std::string base = basenameOf(*path);
          const std::size_t dot = base.rfind('.');
          // A dot at the start marks a hidden file, so ".profile" has no extension. The last dot
          // counts: "a.tar.gz" gives "gz", and "a." succeeds with an empty text.
          if (dot == std::string::npos || dot == 0) return fail(ErrorCode::notFound, "path", "path has no extension");
          return ok(base.substr(dot + 1));
        }}},
      {"plugin:path|is_absolute",
       {window,
        [](const Call& c) -> BridgeReply {
          const auto path = c.text("path");
          return path ? ok(!path->empty() && (*path)[0] == '/') : badArgument("path", "missing path");
        }}},
      {"plugin:path|normalize",
       {window,
        [](const Call& c) -> BridgeReply {
          const auto path = c.text("path");
          return path ? ok(normalizePath(*path)) : badArgument("path", "missing path");
        }}},
      {"plugin:path|join",
       {window,
        [](const Call& c) -> BridgeReply {
          if (!c.args.is_object() || !c.args.contains("paths") || !c.args["paths"].is_array())
            return badArgument("paths", "missing paths");
          const Json& parts = c.args["paths"];
          if (parts.size() > joinPartLimit) return badArgument("paths", joinTooManyParts());
          // Each part is appended once; an absolute part starts over. The
          // limits keep one call from holding the window for long.
          std::string joined;
          std::size_t total = 0;
          for (const Json& part : parts) {
            if (!part.is_string()) return badArgument("paths", "paths must be texts");
            const std::string& p = part.get_ref<const std::string&>();
            // Parts that a later absolute part throws away are counted too, because they were
            // copied all the same. The slashes put between parts are not counted.
            total += p.size();
            if (total > joinLengthLimit) return badArgument("paths", joinTooLong());
            // ["a", "/b", "c"] goes from "a" to "/b" to "/b/c". The test for an empty `joined`
            // keeps a relative first part relative: without it "a" would turn into "/a".
            if ((!p.empty() && p[0] == '/') || joined.empty()) {
              joined.assign(p);
            } else {
              joined += '/';
              joined += p;
            }
          }
          // Normalizing also settles the edges: no parts at all give ".", and ["a", ""] gives "a"
          // although the joined text is "a/".
          return ok(normalizePath(joined));
        }}},

      {std::string(exportSaveCsvCommand), {window, exportSaveCsv}},
      // host_today {} → {date: "YYYY-MM-DD"}: the day the outreach dates are checked against.
      {"host_today",
       {window,
        [](const Call& c) {
          return ok({{"date", outreach::writeDate(c.host.today)}});
        }}},
      {"outreach_record", {worker, [](const Call& c) { return outreachCall(c, OutreachCommand::record); }}},
      {"outreach_record_rows", {worker, [](const Call& c) { return outreachCall(c, OutreachCommand::recordRows); }}},
      {"outreach_for_panel", {worker, [](const Call& c) { return outreachCall(c, OutreachCommand::forPanel); }}},
      {"outreach_for_row", {worker, [](const Call& c) { return outreachCall(c, OutreachCommand::forRow); }}},
      {"outreach_void", {worker, [](const Call& c) { return outreachCall(c, OutreachCommand::voidEntry); }}},
      {"outreach_export", {worker, outreachExport}},
      {"panel_list",
       {worker, [](const Call& c) { return panelCall(c, [](PanelService& p, const Json&) { return p.list(); }); }}},
      {"panel_rename", {worker, [](const Call& c) { return panelCall(c, &PanelService::rename); }}},
      {"panel_remove", {worker, [](const Call& c) { return panelCall(c, &PanelService::remove); }}},
      {"panel_import_start", {worker, panelImportStart}},
      {"panel_import_status", {worker, [](const Call& c) { return panelCall(c, &PanelService::importStatus); }}},
      {"panel_import_cancel", {worker, [](const Call& c) { return panelCall(c, &PanelService::cancelImport); }}},
      {"panel_open", {worker, [](const Call& c) { return importedPanelCall(c, &PanelService::open); }}},
      {"panel_rows", {worker, [](const Call& c) { return importedPanelCall(c, &PanelService::rows); }}},
      {"panel_roster", {worker, [](const Call& c) { return importedPanelCall(c, &PanelService::roster); }}},
      {"panel_patient", {worker, [](const Call& c) { return importedPanelCall(c, &PanelService::patient); }}},
      {"panel_row", {worker, [](const Call& c) { return importedPanelCall(c, &PanelService::row); }}},
      {"panel_measures", {worker, [](const Call& c) { return importedPanelCall(c, &PanelService::measures); }}},
      {"panel_measure_export",
       {worker, [](const Call& c) { return panelFileExport(c, &PanelService::measureExport); }}},
      {"panel_export_csv", {worker, [](const Call& c) { return panelFileExport(c, &PanelService::queueCsv); }}},
      {"panel_measures_export", {worker, [](const Call& c) { return panelFileExport(c, &PanelService::measuresCsv); }}},
      {"panel_mailing_export", {worker, panelMailingExport}},
      {"panel_outreach_for_panel",
       {worker, [](const Call& c) { return panelOutreachCall(c, OutreachCommand::forPanel); }}},
      {"panel_outreach_for_row", {worker, [](const Call& c) { return panelOutreachCall(c, OutreachCommand::forRow); }}},
      {"panel_outreach_record", {worker, [](const Call& c) { return panelOutreachCall(c, OutreachCommand::record); }}},
      {"panel_outreach_record_rows",
       {worker, [](const Call& c) { return panelOutreachCall(c, OutreachCommand::recordRows); }}},
      {"panel_outreach_void", {worker, [](const Call& c) { return panelOutreachCall(c, OutreachCommand::voidEntry); }}},

      {"plugin:shell|open",
       {window,
        [](const Call& c) -> BridgeReply {
          const auto path = c.text("path");
          if (!path) return badArgument("path", openValidationFailure());
          // The very bytes checked here are the ones the default handler gets.
          if (auto problem = openAddressProblem(*path)) return badArgument("path", std::move(*problem));
          // Starting a named program would let a page run programs; only the default handler is offered.
          if (c.args.contains("with") && !c.args["with"].is_null())
            return fail(ErrorCode::refused, "with",
                        "Scoped shell IO error: opening with a named program is not available");
          // A value is the failure's text. On success the command has nothing to report, so the
          // reply carries null.
          if (const auto error = c.window->openWithDefaultHandler(*path))
            return fail(ErrorCode::io, "", "Scoped shell IO error: " + *error);
          return ok(nullptr);
        }}},
  };
  return table;
}

}  // namespace

// Gives null for a name without a handler, which the router answers as not found. Names match
// whole and by case. The pointer leads into the static table, so the caller may keep it but does
// not own it.
const CommandRecord* findCommand(std::string_view name) {
  const auto& table = commandTable();
  const auto found = table.find(name);
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace tavrin::desktop
