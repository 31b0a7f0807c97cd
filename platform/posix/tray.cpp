// Linux backend of platform/tray.h: may use GTK 3 and GdkPixbuf only.
//
// The icon is a GtkStatusIcon, which docks into the desktop's tray through
// the XEmbed system-tray protocol. GTK watches the tray selection itself and
// docks the icon again whenever a new tray host takes it over, which is the
// restart rule the header promises.
#include "platform/tray.h"

#include <gtk/gtk.h>

#include <cstring>
#include <utility>

#include "platform/text.h"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GtkStatusIcon is the XEmbed tray icon of GTK 3

namespace Vantrel::Platform {
namespace {

GdkPixbuf* LoadPixbuf(const uint8_t* bytes, size_t size) {
  if (size == 0) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, bytes, size, nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

uint32_t LittleEndian(const uint8_t* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// An icon file holding one image: the header, the image's directory entry
// with its offset moved, and the image.
std::vector<uint8_t> OneImageIconFile(const uint8_t* entry, const uint8_t* image, uint32_t size) {
  constexpr uint8_t kImageOffset = 6 + 16;
  std::vector<uint8_t> file = {0, 0, 1, 0, 1, 0};
  file.insert(file.end(), entry, entry + 12);
  file.insert(file.end(), {kImageOffset, 0, 0, 0});
  file.insert(file.end(), image, image + size);
  return file;
}

// GdkPixbuf refuses icon files whose images are stored as PNG, as icons
// made since Windows Vista often are. Such a file is read image by image:
// a PNG image directly, any other as an icon file of that one image. The
// largest image that reads is taken; the tray scales it.
GdkPixbuf* PixbufFromIconImages(const std::vector<uint8_t>& file) {
  constexpr size_t kHeader = 6, kEntry = 16;
  if (file.size() < kHeader || LittleEndian(&file[0], 2) != 0 || LittleEndian(&file[2], 2) != 1)
    return nullptr;
  size_t count = LittleEndian(&file[4], 2);
  GdkPixbuf* best = nullptr;
  for (size_t i = 0; i < count && kHeader + (i + 1) * kEntry <= file.size(); ++i) {
    const uint8_t* entry = &file[kHeader + i * kEntry];
    uint32_t size = LittleEndian(entry + 8, 4), offset = LittleEndian(entry + 12, 4);
    if (offset > file.size() || size > file.size() - offset) continue;
    const uint8_t* image = &file[offset];
    GdkPixbuf* pixbuf;
    if (size >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0) {
      pixbuf = LoadPixbuf(image, size);
    } else {
      std::vector<uint8_t> single = OneImageIconFile(entry, image, size);
      pixbuf = LoadPixbuf(single.data(), single.size());
    }
    if (!pixbuf) continue;
    if (best && gdk_pixbuf_get_width(best) >= gdk_pixbuf_get_width(pixbuf)) {
      g_object_unref(pixbuf);
    } else {
      if (best) g_object_unref(best);
      best = pixbuf;
    }
  }
  return best;
}

GdkPixbuf* PixbufFromBytes(const std::vector<uint8_t>& bytes) {
  if (GdkPixbuf* pixbuf = LoadPixbuf(bytes.data(), bytes.size())) return pixbuf;
  return PixbufFromIconImages(bytes);
}

class GtkTrayIcon final : public TrayIcon {
 public:
  GtkTrayIcon(const TrayIconSpec& desc, GdkPixbuf* pixbuf, TrayIconHandler handler)
      : handler_(std::move(handler)) {
    icon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
    if (!desc.name.empty()) gtk_status_icon_set_name(icon_, desc.name.c_str());
    std::string tooltip = Text::ToUtf8(desc.tooltip);
    gtk_status_icon_set_title(icon_, tooltip.c_str());
    gtk_status_icon_set_tooltip_text(icon_, tooltip.c_str());
    BuildMenu(desc.menu);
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

std::unique_ptr<TrayIcon> AddTrayIcon(const TrayIconSpec& desc, TrayIconHandler handler) {
  if (!OpenTrayDesktop()) return nullptr;
  GdkPixbuf* pixbuf = PixbufFromBytes(desc.image);
  if (!pixbuf) return nullptr;
  auto icon = std::make_unique<GtkTrayIcon>(desc, pixbuf, std::move(handler));
  g_object_unref(pixbuf);
  return icon;
}

}  // namespace Vantrel::Platform

G_GNUC_END_IGNORE_DEPRECATIONS
