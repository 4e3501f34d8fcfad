// The window shell on GTK 3 with WebKitGTK (webkit2gtk-4.1): the window
// "main", its web view, the private origin's scheme handler and the script
// bridge's message channel. Everything that decides what is served or allowed
// lives in the toolkit-free parts; this file only wires them to the toolkit.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

#include "bridge/bridge_endpoint.h"
#include "bridge/bridge_key.h"
#include "bridge/bridge_scripts.h"
#include "bridge/page_origin.h"
#include "bridge/page_restart.h"
#include "bridge/serial_worker.h"
#include "config/page_language.h"
#include "platform/callback_guard.h"
#include "platform/gtk/gtk_context_menu.h"
#include "platform/gtk/gtk_host_extension.h"
#include "platform/gtk/gtk_host_queries.h"
#include "platform/gtk/gtk_scheme_answer.h"
#include "platform/gtk/gtk_zoom.h"
#include "platform/web_view_host.h"
#include "protocol/navigation_policy.h"
#include "protocol/response.h"
#include "store/document_store.h"

namespace tavrin::desktop {
namespace {

class GtkWebViewHost final : public WebViewHost {
 public:
  explicit GtkWebViewHost(HostExtension* extension)
      : extension_(extension), queries_(extension, [this](const std::function<void()>& body) { guarded(body); }) {}
  std::optional<std::string> run(const AppConfig& config) override;

 private:
  std::optional<std::string> createProfileFolder();
  WebKitWebContext* createContext(const std::optional<std::string>& profile);
  WebKitUserContentManager* createUserContent();
  WebKitSettings* createSettings();
  void createWindow();
  void limitWindowFunctions();
  void wireNavigationAndDownloads();

  void answerRequest(WebKitURISchemeRequest* request);
  void answerBridgeMessage(JSCValue* value);
  void sendToPage(const std::string& script);
  CommandThreads commandThreads();
  void postToWorker(CommandThreads::Job job);
  void postToWindow(CommandThreads::Job job);
  static gboolean runPosted(gpointer posted);
  void dropPostedJobs();
  template <class Body>
  bool guarded(Body&& body) noexcept;

  static void onPrivateRequest(WebKitURISchemeRequest* request, gpointer self);
  static void onBridgeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer self);
  static gboolean onRefusedDestination(WebKitDownload* download, gchar* suggestedName, gpointer);
  bool allowNavigation(WebKitNavigationAction* action);
  void chooseDownloadPath(WebKitDownload* download, const char* suggestedName);
  static void onFilesDropped(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer);
  static void onDestroy(GtkWidget*, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  void restartPage();
  void removePageNotice();

  HostExtension* extension_ = nullptr;
  const AppConfig* config_ = nullptr;
  std::string appPrefix_;  // "tavrin://app/"
  std::optional<BridgeEndpoint> bridge_;
  GtkHostQueries queries_;
  CallbackGuard callbacks_;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* webView_ = nullptr;
  std::string startUri_;
  PageRestarts restarts_;
  WebKitUserScript* pageNotice_ = nullptr;  // the notice handed to the next page, until it has loaded
  bool noticeCommitted_ = false;            // the page loaded after the stop has begun
  // The jobs posted to the window's thread and not yet run, by their idle
  // sources; posted from the worker too.
  std::mutex postedMutex_;
  std::unordered_set<guint> posted_;
  bool postingClosed_ = false;
  // Last, so that it stops before the services its jobs use are destroyed.
  SerialWorker worker_;
};

// ---- start-up ----

std::optional<std::string> GtkWebViewHost::run(const AppConfig& config) {
  config_ = &config;
  appPrefix_ = std::string(privateOrigin) + "/";
  const WindowSettings& window = config.windows[0];

  if (!config.store) return "the configuration holds no document store";

  // The window's class (X11) and application id (Wayland) are the identifier,
  // which also names the desktop entry and is its StartupWMClass. GTK's start
  // derives the class from the program name, capitalised; it is set after it.
  const std::string identifier(config.identity.identifier);
  g_set_prgname(identifier.c_str());

  // Without a display GTK says nothing; the failure is reported here.
  if (!gtk_init_check(nullptr, nullptr)) return "cannot open display";
  gdk_set_program_class(identifier.c_str());

  std::optional<std::string> key = drawBridgeKey();
  if (!key) return std::string("cannot draw the bridge key: ") + std::strerror(errno);
  bridge_.emplace(
      std::move(*key), config, queries_, [this](const std::string& script) { sendToPage(script); }, commandThreads());

  // A private window keeps nothing between runs and needs no profile folder.
  std::optional<std::string> profile;
  if (!window.incognito) {
    profile = createProfileFolder();
    if (!profile) return "cannot create the profile folder: " + std::string(std::strerror(errno));
    // The outreach log sits beside the web view's data; it is opened on first use.
    queries_.setOutreachLog(std::filesystem::path(*profile) / "outreach-log.sqlite");
    // The imported panels too; their folder is made and tidied now.
    queries_.setPanelLibrary(std::filesystem::path(*profile) / "panels");
  }

  context_ = createContext(profile);
  WebKitUserContentManager* content = createUserContent();
  WebKitSettings* settings = createSettings();
  webView_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings,
                                          "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  createWindow();
  wireNavigationAndDownloads();
  if (extension_) extension_->attach(GTK_WINDOW(window_), webView_);

  // The navigation starts before the window is shown so that the web process
  // launches while the window maps.
  startUri_ = appPrefix_ + std::string(window.url);
  webkit_web_view_load_uri(webView_, startUri_.c_str());
  if (window.visible) gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(webView_));

  if (!callbacks_.failure()) gtk_main();

  // No job runs or settles once the window's loop has ended: the worker ends
  // (the jobs queued dropped, the running one waited for), then what it
  // posted back is dropped.
  worker_.stop();
  dropPostedJobs();
  g_clear_object(&context_);
  return callbacks_.failure();
}

// The web view's profile (storage and cache) lives in a folder named by the
// identifier inside the user's data folder; it is created when missing.
std::optional<std::string> GtkWebViewHost::createProfileFolder() {
  gchar* path = g_build_filename(g_get_user_data_dir(), std::string(config_->identity.identifier).c_str(), nullptr);
  std::string profile = path;
  g_free(path);
  if (g_mkdir_with_parents(profile.c_str(), 0700) != 0) return std::nullopt;
  return profile;
}

WebKitWebContext* GtkWebViewHost::createContext(const std::optional<std::string>& profile) {
  WebKitWebsiteDataManager* data = nullptr;
  if (profile) {
    const std::string cache = *profile + "/cache";
    data = webkit_website_data_manager_new("base-data-directory", profile->c_str(), "base-cache-directory",
                                           cache.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // One local document: no memory or disk cache is worth keeping.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Under the C locale (C.UTF-8 included) the page would group no numbers
  // ("1000"); the workbench then speaks English (United States). Any real
  // locale is kept.
  const gchar* const* languages = g_get_language_names();
  if (!languages[0] || localeNamesNoLanguage(languages[0])) {
    const std::string fallback(fallbackPageLanguage);
    const gchar* const chosen[] = {fallback.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, chosen);
  }

  // The private origin: every request under it is answered from the store.
  // As a secure, CORS-enabled scheme it serves module scripts, fetches and
  // top-level navigation alike.
  const std::string scheme(privateScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &GtkWebViewHost::onPrivateRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

// The bridge's message channel and its script: in the top frame only, in
// pages of the private origin only, and before the page's own scripts.
WebKitUserContentManager* GtkWebViewHost::createUserContent() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string handler(bridgeMessageHandler);
  const std::string signal = "script-message-received::" + handler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(&GtkWebViewHost::onBridgeMessage), this);
  webkit_user_content_manager_register_script_message_handler(content, handler.c_str());

  const std::string source = bridge_->pageScript();
  const std::string privatePages = privatePagePattern();
  const gchar* const allowed[] = {privatePages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  return content;
}

WebKitSettings* GtkWebViewHost::createSettings() {
  const WindowSettings& window = config_->windows[0];
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, window.devtools);
  // Composited rendering costs a GPU process set-up and more memory; the
  // workbench is a static table that paints sooner without it.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  return settings;
}

void GtkWebViewHost::createWindow() {
  const WindowSettings& settings = config_->windows[0];
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, std::string(settings.title).c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  GdkGeometry limits{};
  limits.min_width = settings.minWidth;
  limits.min_height = settings.minHeight;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_decorated(window, settings.decorations);
  gtk_window_set_deletable(window, settings.closable);
  gtk_window_set_keep_above(window, settings.alwaysOnTop);
  gtk_window_set_accept_focus(window, settings.focus);
  gtk_window_set_focus_on_map(window, settings.focus);
  if (settings.maximized) gtk_window_maximize(window);
  if (settings.fullscreen) gtk_window_fullscreen(window);
  limitWindowFunctions();

  if (config_->windowIcon.size() == std::size_t(windowIconSize) * windowIconSize * 4) {
    // The icon bytes are constant for the life of the program.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(config_->windowIcon.data(), GDK_COLORSPACE_RGB, TRUE, 8, windowIconSize,
                                               windowIconSize, windowIconSize * 4, nullptr, nullptr);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }

  GtkWidget* view = GTK_WIDGET(webView_);
  g_signal_connect(webView_, "create", G_CALLBACK(&GtkWebViewHost::onCreate), this);
  wireZoom(webView_, settings.zoomHotkeys);
  wireContextMenu(webView_);

  // Files dropped on the window go to the host, which keeps them from the
  // page: the web view stops being a drop target and the window takes drops.
  if (settings.fileDropHandledByHost) {
    gtk_drag_dest_unset(view);
    static GtkTargetEntry files[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_dest_set(window_, GTK_DEST_DEFAULT_ALL, files, 1, GDK_ACTION_COPY);
    g_signal_connect(window_, "drag-data-received", G_CALLBACK(&GtkWebViewHost::onFilesDropped), this);
  }

  gtk_container_add(GTK_CONTAINER(window_), view);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkWebViewHost::onDestroy), this);
  queries_.setWindow(window_, webView_);
}

// A window that may not be maximized or minimized asks the window manager to
// offer neither; the hint must be on the window before it maps.
void GtkWebViewHost::limitWindowFunctions() {
  const WindowSettings& settings = config_->windows[0];
  if (settings.maximizable && settings.minimizable) return;
  gtk_widget_realize(window_);
  int functions = GDK_FUNC_ALL;  // with GDK_FUNC_ALL set, the other bits name what is withheld
  if (!settings.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (!settings.minimizable) functions |= GDK_FUNC_MINIMIZE;
  gdk_window_set_functions(gtk_widget_get_window(window_), static_cast<GdkWMFunction>(functions));
}

// ---- callbacks from the toolkit ----

// Runs a callback's body; an exception ends the event loop, and `run` reports
// it. Returns false when the body threw.
template <class Body>
bool GtkWebViewHost::guarded(Body&& body) noexcept {
  if (callbacks_.run(std::forward<Body>(body))) return true;
  if (gtk_main_level() > 0) gtk_main_quit();
  return false;
}

void GtkWebViewHost::onPrivateRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto* host = static_cast<GtkWebViewHost*>(self);
  if (!host->guarded([&] { host->answerRequest(request); })) {
    // WebKit waits for every request to finish, answered or not.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the request could not be answered");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

void GtkWebViewHost::answerRequest(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  finishWithResponse(request,
                     respond(*config_->store, uri ? uri : "", privateOrigin, config_->security.contentSecurityPolicy));
}

void GtkWebViewHost::onBridgeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto* host = static_cast<GtkWebViewHost*>(self);
  host->guarded([&] { host->answerBridgeMessage(webkit_javascript_result_get_js_value(result)); });
}

// Only text messages are the bridge's; the endpoint decides the rest.
void GtkWebViewHost::answerBridgeMessage(JSCValue* value) {
  if (!webView_ || !jsc_value_is_string(value)) return;
  const char* uri = webkit_web_view_get_uri(webView_);
  const PageOrigin origin = uri ? pageOriginOf(uri) : PageOrigin::other;
  std::unique_ptr<gchar, decltype(&g_free)> text(jsc_value_to_string(value), &g_free);
  const std::optional<std::string> reply = bridge_->answer(text ? text.get() : "", origin);
  if (reply) sendToPage(*reply);
}

// Settles a call in the page, if the page is still the private origin's: an
// answer that comes after the user decided goes nowhere else.
void GtkWebViewHost::sendToPage(const std::string& script) {
  if (!webView_) return;
  const char* uri = webkit_web_view_get_uri(webView_);
  if (!uri || pageOriginOf(uri) != PageOrigin::privateOrigin) return;
  webkit_web_view_evaluate_javascript(webView_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// ---- the threads a bridge call's parts run on ----

CommandThreads GtkWebViewHost::commandThreads() {
  return {[this](CommandThreads::Job job) { postToWorker(std::move(job)); },
          [this](CommandThreads::Job job) { postToWindow(std::move(job)); }};
}

// Queued from the window's thread; the extension may have each job wait first.
void GtkWebViewHost::postToWorker(CommandThreads::Job job) {
  const std::chrono::milliseconds delay = extension_ ? extension_->workerDelay() : std::chrono::milliseconds{};
  if (delay.count() <= 0) return worker_.post(std::move(job));
  worker_.post([delay, job = std::move(job)] {
    std::this_thread::sleep_for(delay);
    job();
  });
}

struct PostedJob {
  GtkWebViewHost* host;
  guint source;
  CommandThreads::Job job;
};

// From any thread: an idle source of the default priority, so that the jobs
// run in the order posted, each under the callback guard.
void GtkWebViewHost::postToWindow(CommandThreads::Job job) {
  auto* posted = new PostedJob{this, 0, std::move(job)};
  std::lock_guard lock(postedMutex_);
  if (postingClosed_) {
    delete posted;
    return;
  }
  posted->source = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkWebViewHost::runPosted, posted,
                                   [](gpointer data) { delete static_cast<PostedJob*>(data); });
  posted_.insert(posted->source);
}

gboolean GtkWebViewHost::runPosted(gpointer data) {
  auto* posted = static_cast<PostedJob*>(data);
  GtkWebViewHost* host = posted->host;
  {
    std::lock_guard lock(host->postedMutex_);
    host->posted_.erase(posted->source);
  }
  host->guarded(posted->job);
  return G_SOURCE_REMOVE;
}

void GtkWebViewHost::dropPostedJobs() {
  std::unordered_set<guint> left;
  {
    std::lock_guard lock(postedMutex_);
    postingClosed_ = true;
    left.swap(posted_);
  }
  for (guint source : left) g_source_remove(source);
}

// window.open and target="_blank" navigations open no second web view.
GtkWidget* GtkWebViewHost::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// ---- navigation and downloads ----

void GtkWebViewHost::wireNavigationAndDownloads() {
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(&GtkWebViewHost::onDecidePolicy), this);
  g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(&GtkWebViewHost::onWebProcessTerminated), this);
  g_signal_connect(webView_, "load-changed", G_CALLBACK(&GtkWebViewHost::onLoadChanged), this);
  g_signal_connect(context_, "download-started", G_CALLBACK(&GtkWebViewHost::onDownloadStarted), this);
}

// Navigations go by navigationAllowed; responses and new-window requests keep
// WebKit's handling (a response it cannot show becomes a download, and no
// second web view opens).
gboolean GtkWebViewHost::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* host = static_cast<GtkWebViewHost*>(self);
  bool allowed = false;
  host->guarded([&] {
    allowed = host->allowNavigation(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  });
  if (allowed) return FALSE;  // WebKit goes on with the navigation
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

bool GtkWebViewHost::allowNavigation(WebKitNavigationAction* action) {
  if (!action) return false;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  NavigationKind kind = NavigationKind::other;
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: kind = NavigationKind::linkClicked; break;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: kind = NavigationKind::formSubmitted; break;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: kind = NavigationKind::backForward; break;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: kind = NavigationKind::reload; break;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: kind = NavigationKind::formResubmitted; break;
    case WEBKIT_NAVIGATION_TYPE_OTHER: kind = NavigationKind::other; break;
  }
  return navigationAllowed({uri ? uri : "", kind, webkit_navigation_action_is_user_gesture(action) != FALSE,
                            webkit_navigation_action_is_redirect(action) != FALSE});
}

// Every download of the web view: the private origin's go through the save
// dialog, the rest are cancelled once WebKit asks where to write them, before
// anything is written.
void GtkWebViewHost::onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* host = static_cast<GtkWebViewHost*>(self);
  DownloadDecision decision = DownloadDecision::refuse;
  host->guarded([&] {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* address = request ? webkit_uri_request_get_uri(request) : nullptr;
    WebKitWebView* view = webkit_download_get_web_view(download);
    const char* page = view && view == host->webView_ ? webkit_web_view_get_uri(view) : nullptr;
    decision = decideDownload(address ? address : "", page ? page : "");
  });
  if (decision == DownloadDecision::askWhereToSave) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(&GtkWebViewHost::onDecideDestination), host);
  } else {
    g_signal_connect(download, "decide-destination", G_CALLBACK(&GtkWebViewHost::onRefusedDestination), nullptr);
  }
}

gboolean GtkWebViewHost::onRefusedDestination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

// The destination is set later, when the user has answered the dialog; until
// then WebKit holds the download.
gboolean GtkWebViewHost::onDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer self) {
  auto* host = static_cast<GtkWebViewHost*>(self);
  g_object_ref(download);  // released when the dialog's answer is applied
  if (!host->guarded([&] { host->chooseDownloadPath(download, suggestedName); })) {
    webkit_download_cancel(download);
    g_object_unref(download);
  }
  return TRUE;
}

void GtkWebViewHost::chooseDownloadPath(WebKitDownload* download, const char* suggestedName) {
  const bool asked =
      queries_.chooseSavePath(suggestedName ? suggestedName : "", [download](std::optional<std::string> path) {
        std::unique_ptr<WebKitDownload, decltype(&g_object_unref)> held(download, &g_object_unref);
        if (!path) return webkit_download_cancel(download);
        // The dialog confirmed overwriting an existing file with the user.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, path->c_str());
      });
  if (!asked) {  // another save dialog is open: this download is not offered
    webkit_download_cancel(download);
    g_object_unref(download);
  }
}

// ---- the page's web process ----

// Whatever ended the web process (a crash, the memory killer), the page is
// loaded again with its notice, unless it keeps ending.
void GtkWebViewHost::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  auto* host = static_cast<GtkWebViewHost*>(self);
  host->guarded([&] { host->restartPage(); });
}

void GtkWebViewHost::restartPage() {
  if (!webView_) return;
  if (!restarts_.allow(std::chrono::steady_clock::now())) {
    const std::string message(pageKeepsStoppingMessage);
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_CLOSE, "%s", message.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
    return;
  }
  removePageNotice();
  const std::string script = pageNoticeScript(pageRestartedNotice);
  const std::string privatePages = privatePagePattern();
  const gchar* const allowed[] = {privatePages.c_str(), nullptr};
  pageNotice_ = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(webView_), pageNotice_);
  // The page it was showing, when it was the private origin's; else the start.
  const char* uri = webkit_web_view_get_uri(webView_);
  const bool own = uri && pageOriginOf(uri) == PageOrigin::privateOrigin;
  webkit_web_view_load_uri(webView_, own ? uri : startUri_.c_str());
}

// The notice is for the one page loaded after the stop: it is taken back
// once that page has begun (its scripts at document start have run) and
// finished, not on the end of a load the stop cut short.
void GtkWebViewHost::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* host = static_cast<GtkWebViewHost*>(self);
  // A new document: the calls of the one it replaced settle nowhere.
  if (event == WEBKIT_LOAD_COMMITTED && host->bridge_) host->bridge_->pageChanged();
  if (!host->pageNotice_) return;
  if (event == WEBKIT_LOAD_COMMITTED) host->noticeCommitted_ = true;
  if (event == WEBKIT_LOAD_FINISHED && host->noticeCommitted_) host->guarded([&] { host->removePageNotice(); });
}

void GtkWebViewHost::removePageNotice() {
  if (!pageNotice_) return;
  if (webView_)
    webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(webView_), pageNotice_);
  webkit_user_script_unref(pageNotice_);
  pageNotice_ = nullptr;
  noticeCommitted_ = false;
}

// The host's handling of dropped files: it has no use for them.
void GtkWebViewHost::onFilesDropped(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                                    gpointer) {}

void GtkWebViewHost::onDestroy(GtkWidget*, gpointer self) {
  auto* host = static_cast<GtkWebViewHost*>(self);
  host->window_ = nullptr;
  host->webView_ = nullptr;
  host->queries_.setWindow(nullptr, nullptr);
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

std::unique_ptr<WebViewHost> makeWebViewHost(HostExtension* extension) {
  return std::make_unique<GtkWebViewHost>(extension);
}

}  // namespace tavrin::desktop
