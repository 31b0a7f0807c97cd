// Linux backend of platform/tray.h: may use GTK 3 and GdkPixbuf only.
//
// The icon is a GtkStatusIcon, which docks into the desktop's tray through
// the XEmbed system-tray protocol. GTK watches the tray selection itself and
// docks the icon again whenever a new tray host takes it over, which is the
// restart rule the header promises.
#include "platform/tray.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/text.h"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GtkStatusIcon is the XEmbed tray icon of GTK 3

namespace Vantrel::Platform {
namespace {

GdkPixbuf* PixbufFromBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

class GtkTrayIcon final : public TrayIcon {
 public:
  GtkTrayIcon(const TrayIconSpec& spec, GdkPixbuf* pixbuf, TrayIconHandler handler)
      : handler_(std::move(handler)) {
    icon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
    if (!spec.name.empty()) gtk_status_icon_set_name(icon_, spec.name.c_str());
    std::string tooltip = Text::ToUtf8(spec.tooltip);
    gtk_status_icon_set_title(icon_, tooltip.c_str());
    gtk_status_icon_set_tooltip_text(icon_, tooltip.c_str());
    BuildMenu(spec.menu);
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(icon_, "popup-menu", G_CALLBACK(OnPopupMenu), this);
    gtk_status_icon_set_visible(icon_, TRUE);
  }

  ~GtkTrayIcon() override {
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }

  bool IsDocked() const override { return gtk_status_icon_is_embedded(icon_) != FALSE; }

 private:
  void BuildMenu(const std::vector<TrayMenuEntry>& entries) {
    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    for (const TrayMenuEntry& entry : entries) {
      GtkWidget* item;
      if (entry.command == 0) {
        item = gtk_separator_menu_item_new();
      } else {
        item = gtk_menu_item_new_with_label(Text::ToUtf8(entry.text).c_str());
        g_object_set_data(G_OBJECT(item), "vantrel-command", GUINT_TO_POINTER(entry.command));
        g_signal_connect(item, "activate", G_CALLBACK(OnMenuItem), this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    }
    gtk_widget_show_all(menu_);
  }

  // Left press only; the right button reaches OnPopupMenu through GTK.
  static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    auto* icon = static_cast<GtkTrayIcon*>(self);
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
      if (icon->handler_.leftClick) icon->handler_.leftClick();
      return TRUE;
    }
    return FALSE;
  }

  static void OnPopupMenu(GtkStatusIcon* status, guint button, guint time, gpointer self) {
    auto* icon = static_cast<GtkTrayIcon*>(self);
    gtk_menu_popup(GTK_MENU(icon->menu_), nullptr, nullptr, gtk_status_icon_position_menu,
                   status, button, time);
  }

  static void OnMenuItem(GtkMenuItem* item, gpointer self) {
    auto* icon = static_cast<GtkTrayIcon*>(self);
    auto command = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "vantrel-command"));
    if (icon->handler_.command) icon->handler_.command(command);
  }

  TrayIconHandler handler_;
  GtkStatusIcon* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

}  // namespace

bool OpenTrayDesktop() { return gtk_init_check(nullptr, nullptr) != FALSE; }

std::unique_ptr<TrayIcon> AddTrayIcon(const TrayIconSpec& spec, TrayIconHandler handler) {
  if (!OpenTrayDesktop()) return nullptr;
  GdkPixbuf* pixbuf = PixbufFromBytes(spec.image);
  if (!pixbuf) return nullptr;
  auto icon = std::make_unique<GtkTrayIcon>(spec, pixbuf, std::move(handler));
  g_object_unref(pixbuf);
  return icon;
}

}  // namespace Vantrel::Platform

G_GNUC_END_IGNORE_DEPRECATIONS
