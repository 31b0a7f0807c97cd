// Linux backend of platform/window.h, inside the desktop module: may use GTK 3 and WebKitGTK 4.1.
#include "platform/window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "platform/posix/desktop_module.h"
#include "platform/posix/webview.h"

namespace Vantrel::Platform {
namespace {

// The result of gtk_init_check is cached in a function-local static, so GTK is set up at most once
// and a failed start is not retried; the null arguments mean no command-line options are parsed.
bool EnsureGtk() {
  static const bool ready = gtk_init_check(nullptr, nullptr);
  return ready;
}

// Returns a pixbuf that the caller owns one reference to, or null for empty or undecodable bytes.
GdkPixbuf* PixbufFromBytes(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The pixbuf belongs to the loader, so it takes its own reference to outlive the unref of the
    // loader below.
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    // The loader is closed on the failure path as well, so it is never released while still open.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

// A fixed-size top-level window whose only child is the web view; callbacks_ lives in the object,
// and the view receives its address, so the view must not outlive this window.
class GtkPageWindow : public Window {
 public:
  GtkPageWindow(const WindowOptions& options, WindowCallbacks callbacks)
      : callbacks_(std::move(callbacks)) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Takes a reference of its own, so window_ stays valid until the destructor's unref even after
    // GTK destroys the widget.
    g_object_ref_sink(window_);
    gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window_), options.framed ? TRUE : FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    // The owner's native handle is taken to be a GtkWindow, making this window transient for it.
    if (options.owner)
      gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(options.owner->NativeHandle()));
    // The icon's reference is dropped right after the window takes it; without an icon or with
    // undecodable bytes nothing is set.
    if (GdkPixbuf* icon = PixbufFromBytes(options.icon)) {
      gtk_window_set_icon(GTK_WINDOW(window_), icon);
      g_object_unref(icon);
    }
    view_ = Gtk::CreateWebView(&callbacks_, options.crossOriginReadable);
    gtk_container_add(GTK_CONTAINER(window_), view_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), nullptr);
    // Until the page is measured the window keeps a small placeholder size.
    Resize(options.width > 0 ? options.width : 320, options.height > 0 ? options.height : 200);
  }

  ~GtkPageWindow() override {
    // Handlers connected with this object as data are detached before destruction, so no later
    // signal on the widget reaches this object.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }

  void LoadUrl(const std::string& url) override {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str());
  }

  bool Resize(int width, int height) override {
    // Non-positive sizes are refused and leave the stored size unchanged, e.g. Resize(0, 500)
    // returns false; the stored width_/height_ are what CenterOnScreen centres by.
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    gtk_widget_set_size_request(view_, width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    return true;
  }

  void CenterOnScreen() override {
    GdkDisplay* display = gdk_display_get_default();
    // The primary monitor may be unset, in which case the first monitor is used; with neither the
    // window stays where it is.
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // Centres by the last requested size, not the real frame. For example, a workarea at x 0 and
    // 1920 wide with width_ 800 gives x = 560; a window wider than the area is pinned to its left
    // edge.
    int x = area.x + std::max(0, (area.width - width_) / 2);
    int y = area.y + std::max(0, (area.height - height_) / 2);
    gtk_window_move(GTK_WINDOW(window_), x, y);
  }

  void Show(ShowState state) override {
    GtkWindow* window = GTK_WINDOW(window_);
    switch (state) {
      case ShowState::Normal:
        // show_all also shows the web view inside, which present alone would not do.
        gtk_widget_show_all(window_);
        gtk_window_present(window);
        break;
      case ShowState::Minimized: gtk_window_iconify(window); break;
      case ShowState::Maximized:
        // Window managers refuse to maximise a window of fixed size; it
        // becomes fixed again once it is no longer maximised.
        gtk_window_set_resizable(window, TRUE);
        // The new size hints go out before the request that depends on them.
        gtk_container_check_resize(GTK_CONTAINER(window_));
        gtk_window_maximize(window);
        break;
      case ShowState::Restored:
        // Restored both un-minimises and un-maximises, so it undoes either state.
        gtk_window_deiconify(window);
        gtk_window_unmaximize(window);
        break;
      case ShowState::Hidden: gtk_widget_hide(window_); break;
    }
  }

  void BeginMoveDrag() override {
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // There is no triggering event, so the drag starts as button 1 at the pointer's current screen
    // position, with the current time.
    gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
  }

  void ShowPopupMenu(const std::vector<PopupMenuEntry>& entries) override {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& entry : entries) {
      // An entry with empty text becomes a separator, which carries no command and no handler.
      GtkWidget* item = entry.text.empty() ? gtk_separator_menu_item_new()
                                           : gtk_menu_item_new_with_label(entry.text.c_str());
      if (!entry.text.empty()) {
        // The command id is stored as pointer-sized data on the item and read back by OnMenuItem.
        g_object_set_data(G_OBJECT(item), "vantrel-command", GUINT_TO_POINTER(entry.commandId));
        g_signal_connect(item, "activate", G_CALLBACK(OnMenuItem), this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    gtk_menu_attach_to_widget(GTK_MENU(menu), window_, nullptr);
    // Each pop-up is built anew; it goes once chosen from or dismissed (GTK
    // activates the entry first).
    g_signal_connect(menu, "selection-done", G_CALLBACK(gtk_widget_destroy), nullptr);
    // The click came through the page, not as a GTK event, so there is no
    // trigger event to place the menu by: place it at the pointer directly.
    GdkWindow* window = gtk_widget_get_window(window_);
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!window || !pointer) {
      gtk_widget_destroy(menu);
      return;
    }
    // A 1×1 rectangle at the pointer, in the window's coordinates; with north-west gravity on both
    // sides the menu's top-left corner lands on the pointer.
    GdkRectangle at = {0, 0, 1, 1};
    gdk_window_get_device_position(window, pointer, &at.x, &at.y, nullptr);
    gtk_menu_popup_at_rect(GTK_MENU(menu), window, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
  }

  void GetFrame(int* x, int* y, int* width, int* height) const override {
    gtk_window_get_position(GTK_WINDOW(window_), x, y);
    gtk_window_get_size(GTK_WINDOW(window_), width, height);
  }

  void BringToFront() override {
    // Keep-above on and off again lifts the window over every other one
    // without leaving it pinned there.
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_keep_above(window, FALSE);
    gtk_widget_show(window_);
    gtk_window_present(window);
  }

  bool ClearBrowsingData(BrowsingData kind) override {
    return Gtk::ClearWebsiteData(view_, kind);
  }

  void RunScript(const std::string& script,
                 std::function<void(std::optional<std::string>)> done) override {
    Gtk::EvaluateScript(view_, script, std::move(done));
  }

  void* NativeHandle() const override { return window_; }

 private:
  // Closing only hides the window and reports it; returning TRUE stops GTK's default handler from
  // destroying the widget.
  static gboolean OnDelete(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkPageWindow*>(data);
    gtk_widget_hide(widget);
    if (self->callbacks_.closed) self->callbacks_.closed();
    return TRUE;  // the owner destroys the window when the run ends
  }

  static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
    // Leaving the maximised state makes the window fixed-size again, which undoes the temporary
    // resizable flag that Show(Maximized) sets. Returning FALSE lets other handlers see the event.
    if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) &&
        !(event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED))
      gtk_window_set_resizable(GTK_WINDOW(widget), FALSE);
    return FALSE;
  }

  static void OnMenuItem(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<GtkPageWindow*>(data);
    auto id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "vantrel-command"));
    if (self->callbacks_.menuCommand) self->callbacks_.menuCommand(id);
  }

  WindowCallbacks callbacks_;
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace

namespace Gtk {

// Null when GTK cannot start, for example with no display; HasDisplay reads the same cached
// result.
std::unique_ptr<Window> CreatePageWindow(const WindowOptions& options, WindowCallbacks callbacks) {
  if (!EnsureGtk()) return nullptr;
  return std::make_unique<GtkPageWindow>(options, std::move(callbacks));
}

bool HasDisplay() { return EnsureGtk(); }

}  // namespace Gtk
}  // namespace Vantrel::Platform
