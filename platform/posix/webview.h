// Linux backend, internal to window.cpp and webview.cpp: the WebKitGTK view that fills a window.
#pragma once
#include <gtk/gtk.h>

#include "platform/window.h"

namespace Vantrel::Platform::Gtk {

// A web view with the rules of an application window wired to `callbacks`,
// which must outlive the view.
GtkWidget* CreateWebView(const WindowCallbacks* callbacks);

// True when the key press is one of the browser keys an application window
// swallows: Escape, F1, F5, Alt+Left/Right, Ctrl+D/L/N/O/P/S.
bool IsBrowserKey(guint keyval, GdkModifierType state);

}  // namespace Vantrel::Platform::Gtk
