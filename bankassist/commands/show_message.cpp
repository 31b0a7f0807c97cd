/*
 * Shows the program's messages through a page host. MessageText resolves each text part and
 * MessageIconOfKind picks the icon. ShowMessage then hands the request to the given owner, or to
 * the process-wide host stored by SetProcessPageHost, and falls back to standard error when
 * neither exists.
 */
#include "bankassist/commands/show_message.h"

#include <atomic>
#include <cstdio>

#include "platform/resources.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

std::atomic<UI::IDVDialog*> g_pageHost{nullptr};

}  // namespace

std::wstring MessageText::Resolve() const {
  // An id of zero or less means a direct text. An id above 0xFFFF cannot name a string resource
  // and resolves to empty, as does a missing module or a missing string.
  if (resourceId_ <= 0) return text_;
  const Platform::ResourceModule* self = Platform::ResourceModule::Self();
  if (!self || resourceId_ > 0xFFFF) return {};
  return self->LoadString(static_cast<uint16_t>(resourceId_)).value_or(std::wstring());
}

UI::MessageIcon MessageIconOfKind(int32_t kind) {
  switch (kind) {
    case 1: return UI::MessageIcon::Information;
    case 2: return UI::MessageIcon::Warning;
    case 4: return UI::MessageIcon::Shield;
    case 5: return UI::MessageIcon::Error;
    default: return UI::MessageIcon::None;
  }
}

void SetProcessPageHost(UI::IDVDialog* host) { g_pageHost = host; }
UI::IDVDialog* ProcessPageHost() { return g_pageHost.load(); }

int32_t ShowMessage(UI::IDVDialog* owner, const MessageText& title, const MessageText& content,
                    const MessageText& instruction, int32_t kind) {
  UI::MessageBoxRequest request;
  request.title = title.Resolve();
  request.content = content.Resolve();
  request.instruction = instruction.Resolve();
  request.icon = MessageIconOfKind(kind);
  // An explicit owner takes precedence; the atomic process host is read only when no owner is
  // given.
  UI::IDVDialog* host = owner ? owner : ProcessPageHost();
  if (host) return host->ShowMessageBox(request);
  // The fallback prints the title, then the instruction and content, and reports IDOK as though
  // the user had accepted.
  std::fprintf(stderr, "%s: %s %s\n", Text::ToUtf8(request.title).c_str(),
               Text::ToUtf8(request.instruction).c_str(), Text::ToUtf8(request.content).c_str());
  return UI::IDOK;
}

}  // namespace Vantrel
