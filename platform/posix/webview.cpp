// Linux backend: may use GTK 3 and WebKitGTK 4.1 (the web view of the program's window).
#include "platform/posix/webview.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/desktop_module.h"

namespace Vantrel::Platform::Gtk {
namespace {

std::string RequestUri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto* callbacks = static_cast<const WindowCallbacks*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  std::string uri = RequestUri(webkit_navigation_policy_decision_get_navigation_action(navigation));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    if (callbacks->newWindow) callbacks->newWindow(uri);
    return TRUE;
  }
  if (callbacks->allowNavigation && !callbacks->allowNavigation(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* callbacks = static_cast<const WindowCallbacks*>(data);
  if (callbacks->newWindow) callbacks->newWindow(RequestUri(action));
  return nullptr;  // no window of our own for it
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit,
                       gpointer) {
  // Only selected text gets the engine's own menu.
  return hit && webkit_hit_test_result_context_is_selection(hit) ? FALSE : TRUE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  return IsBrowserKey(event->keyval, static_cast<GdkModifierType>(event->state)) ? TRUE : FALSE;
}

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* callbacks = static_cast<const WindowCallbacks*>(data);
  if (callbacks->pageGone) callbacks->pageGone();
}

// WebKitGTK offers no call that drops the network process's TLS sessions or
// its cached HTTP authentication; they end when its idle connections close.
// What it does offer is cleared: the in-memory resources fetched over those
// sessions, the per-session storage and the remembered strict-transport
// policies. Cookies go with the cache clearing, not here.
constexpr auto kTlsStateData = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_SESSION_STORAGE |
    WEBKIT_WEBSITE_DATA_HSTS_CACHE);
// The engine keeps no history of its own beyond the view's back-forward
// list, which the window never lets the page use; the rest is emptied.
constexpr auto kCacheHistoryAndCookiesData = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_SESSION_STORAGE |
    WEBKIT_WEBSITE_DATA_LOCAL_STORAGE | WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES |
    WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS |
    WEBKIT_WEBSITE_DATA_DOM_CACHE);

struct ClearState {
  bool done = false;
  bool ok = false;
};

void OnDataCleared(GObject* manager, GAsyncResult* result, gpointer data) {
  auto* state = static_cast<ClearState*>(data);
  GError* error = nullptr;
  state->ok = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager),
                                                       result, &error);
  if (error) g_error_free(error);
  state->done = true;
}

}  // namespace

namespace {

using ScriptDone = std::function<void(std::optional<std::string>)>;

void OnScriptEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptDone> done(static_cast<ScriptDone*>(data));
  std::optional<std::string> text;
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) {
    if (jsc_value_is_string(value)) {
      char* chars = jsc_value_to_string(value);
      text = chars;
      g_free(chars);
    }
    g_object_unref(value);
  }
  g_clear_error(&error);
  (*done)(std::move(text));
}

}  // namespace

void EvaluateScript(GtkWidget* view, const std::string& script, ScriptDone done) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, OnScriptEvaluated, new ScriptDone(std::move(done)));
}

bool ClearWebsiteData(GtkWidget* view, BrowsingData kind) {
  WebKitWebsiteDataManager* manager =
      webkit_web_view_get_website_data_manager(WEBKIT_WEB_VIEW(view));
  if (!manager) return false;
  const WebKitWebsiteDataTypes types =
      kind == BrowsingData::TlsState ? kTlsStateData : kCacheHistoryAndCookiesData;
  ClearState state;
  webkit_website_data_manager_clear(manager, types, 0, nullptr, OnDataCleared, &state);
  // The engine answers through the main loop; a quit met meanwhile is
  // passed on to the loop that owns it.
  bool quit = false;
  while (!state.done)
    if (!Host().waitAndDispatchOne()) quit = true;
  if (quit) Host().postQuit();
  return state.ok;
}

bool IsBrowserKey(guint keyval, GdkModifierType state) {
  const bool ctrl = state & GDK_CONTROL_MASK;
  const bool alt = state & GDK_MOD1_MASK;
  switch (keyval) {
    case GDK_KEY_Escape:
    case GDK_KEY_F1:
    case GDK_KEY_F5: return true;
    case GDK_KEY_Left:
    case GDK_KEY_Right: return alt;
    case GDK_KEY_d: case GDK_KEY_D:
    case GDK_KEY_l: case GDK_KEY_L:
    case GDK_KEY_n: case GDK_KEY_N:
    case GDK_KEY_o: case GDK_KEY_O:
    case GDK_KEY_p: case GDK_KEY_P:
    case GDK_KEY_s: case GDK_KEY_S: return ctrl;
    default: return false;
  }
}

std::string SitePattern(const std::string& url) {
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return "";
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  // The engine's patterns name no port: the site is its scheme and host.
  std::string pattern = scheme && host && *host ? std::string(scheme) + "://" + host + "/*" : "";
  g_uri_unref(parsed);
  return pattern;
}

GtkWidget* CreateWebView(const WindowCallbacks* callbacks,
                         const std::vector<std::string>& crossOriginReadable) {
  GtkWidget* view = webkit_web_view_new();
  std::vector<std::string> patterns;
  for (const std::string& url : crossOriginReadable)
    if (std::string pattern = SitePattern(url); !pattern.empty()) patterns.push_back(pattern);
  if (!patterns.empty()) {
    std::vector<const char*> list;
    for (const std::string& pattern : patterns) list.push_back(pattern.c_str());
    list.push_back(nullptr);
    webkit_web_view_set_cors_allowlist(WEBKIT_WEB_VIEW(view), list.data());
  }
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  gpointer data = const_cast<WindowCallbacks*>(callbacks);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), data);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), data);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), data);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), data);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), data);
  // Files dropped on the window are not opened.
  gtk_drag_dest_unset(view);
  return view;
}

}  // namespace Vantrel::Platform::Gtk
