// Message dialogs of the program, owned by one of its windows.
//
// Threads: main (UI) thread only; the dialog is modal for its owner and the
// main loop keeps running while it is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Platform {

class Window;

enum class DialogIcon { None, Information, Warning, Question, Shield, Error };

struct DialogButton {
  int32_t id = 1;
  std::string text;  // UTF-8
};

struct MessageDialog {
  std::string title;        // UTF-8 window title
  std::string instruction;  // main instruction, may be empty
  std::string content;
  DialogIcon icon = DialogIcon::None;
  std::vector<DialogButton> buttons;  // empty: one OK button with id 1
  int32_t closeId = 1;      // the answer when the dialog is closed without a button
};

// Shows the dialog and returns the id of the button that closed it.
int32_t ShowMessageDialog(Window* owner, const MessageDialog& dialog);

}  // namespace Vantrel::Platform
