// Linux backend, internal to window.cpp and webview.cpp: the WebKitGTK view that fills a window.
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace Vantrel::Platform::Gtk {

// A web view with the rules of an application window wired to `callbacks`,
// which must outlive the view; the page may read the sites named by
// `crossOriginReadable` (addresses) without their cross-origin consent.
GtkWidget* CreateWebView(const WindowCallbacks* callbacks,
                         const std::vector<std::string>& crossOriginReadable);

// Runs `script` in the view's page; `done` gets its value as text, or
// nullopt. Main thread only.
void EvaluateScript(GtkWidget* view, const std::string& script,
                    std::function<void(std::optional<std::string>)> done);

// Empties the view's website data of `kind`, serving the main loop until the
// engine is done. Main thread only.
bool ClearWebsiteData(GtkWidget* view, BrowsingData kind);

// The engine's allow-list pattern for the site of `url` ("scheme://host/*"),
// empty when the address has no scheme or host.
std::string SitePattern(const std::string& url);

// True when the key press is one of the browser keys an application window
// swallows: Escape, F1, F5, Alt+Left/Right, Ctrl+D/L/N/O/P/S.
bool IsBrowserKey(guint keyval, GdkModifierType state);

}  // namespace Vantrel::Platform::Gtk
