// Linux backend of platform/dialog.h, inside the desktop module: may use GTK 3.
#include "platform/dialog.h"

#include <gtk/gtk.h>

#include "platform/posix/desktop_module.h"

namespace Vantrel::Platform {
namespace {

// Shield and None have no GTK message type; Shield instead gets its own image in
// ShowMessageDialog.
GtkMessageType MessageTypeOf(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Information: return GTK_MESSAGE_INFO;
    case DialogIcon::Warning: return GTK_MESSAGE_WARNING;
    case DialogIcon::Question: return GTK_MESSAGE_QUESTION;
    case DialogIcon::Error: return GTK_MESSAGE_ERROR;
    case DialogIcon::Shield:
    case DialogIcon::None: break;
  }
  return GTK_MESSAGE_OTHER;
}

}  // namespace

int32_t Gtk::ShowMessageDialog(Window* owner, const MessageDialog& request) {
  // Without a usable display it returns 0, the same answer the loader gives when the desktop
  // module is missing.
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  GtkWindow* parent = owner ? GTK_WINDOW(owner->NativeHandle()) : nullptr;
  // With an instruction, the instruction becomes the main text and the content the secondary text;
  // otherwise the content alone is the main text. The "%s" format keeps percent signs in either
  // text from being read as directives.
  const bool twoTexts = !request.instruction.empty();
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      MessageTypeOf(request.icon), GTK_BUTTONS_NONE, "%s",
      twoTexts ? request.instruction.c_str() : request.content.c_str());
  if (twoTexts)
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", request.content.c_str());
  if (request.icon == DialogIcon::Shield) {
    GtkWidget* image = gtk_image_new_from_icon_name("security-high", GTK_ICON_SIZE_DIALOG);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(image);
  }
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  if (!parent) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // With no buttons requested, a single "_OK" button with id 1 is shown.
  if (request.buttons.empty()) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", 1);
  } else {
    for (const auto& button : request.buttons)
      gtk_dialog_add_button(GTK_DIALOG(dialog), button.text.c_str(), button.id);
  }
  // gtk_dialog_run runs a nested loop until a button is pressed or the dialog is dismissed.
  // Dismissal gives a negative GTK response, which becomes closeId, so any button id below zero
  // would also read as closeId.
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response < 0 ? request.closeId : response;
}

}  // namespace Vantrel::Platform
