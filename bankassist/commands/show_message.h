// The program's message box: window title, main instruction, content and an
// icon by kind, shown by the page host (a dialog owned by its window, or
// drawn in the page when there is no window).
//
// Threads: any; from the job thread the message waits until it is answered.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bankassist/pagehost/dvdialog.h"

namespace Vantrel {

// A text given directly or as the number of a string resource of the program.
class MessageText {
 public:
  MessageText() = default;
  MessageText(std::wstring text) : text_(std::move(text)) {}           // NOLINT
  MessageText(const wchar_t* text) : text_(text ? text : L"") {}       // NOLINT
  MessageText(int resourceId) : resourceId_(resourceId) {}            // NOLINT
  // The text itself, or the string resource's text (empty when missing).
  std::wstring Resolve() const;

 private:
  std::wstring text_;
  int resourceId_ = 0;
};

// The string resource of every message's window title: "岚川银行网银助手".
inline constexpr int kTitleStringId = 102;

// The icon of a message kind: 1 information, 2 warning, 4 shield, 5 error,
// none for any other kind.
UI::MessageIcon MessageIconOfKind(int32_t kind);

// Shows the message and returns the id of the button that closed it. A null
// `owner` is the process's page host. Without any page host the message goes
// to standard error and the answer is IDOK.
int32_t ShowMessage(UI::IDVDialog* owner, const MessageText& title, const MessageText& content,
                    const MessageText& instruction, int32_t kind);

// The page host of the process, for messages without an owner; set by the
// start-up once the window exists, cleared before it goes. Threads: any.
void SetProcessPageHost(UI::IDVDialog* host);
UI::IDVDialog* ProcessPageHost();

}  // namespace Vantrel
