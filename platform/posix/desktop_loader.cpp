// Linux backend of the entry points of platform/window.h, dialog.h and webview_version.h: may use the loader of platform/library.h only.
//
// The desktop module is looked for beside the program's file and nowhere
// else, and loaded on the first call that needs it.
#include <cstdio>
#include <mutex>

#include "platform/library.h"
#include "platform/mainloop.h"
#include "platform/paths.h"
#include "platform/posix/desktop_module.h"
#include "platform/text.h"

namespace Vantrel::Platform {
namespace {

const Gtk::DesktopHost kHost = {WaitAndDispatchOne, PostQuit};

// Null when the module is missing or broken; said once on standard error.
const Gtk::DesktopModule* Desktop() {
  static const Gtk::DesktopModule* module = [] () -> const Gtk::DesktopModule* {
    const std::string path = Paths::DirName(Paths::ExecutablePath()) + "/" + Gtk::kDesktopModuleFile;
    // Never unloaded: the engine's threads may outlive every window.
    static Library* library = Library::Load(Text::FromUtf8(path)).release();
    auto entry = library ? reinterpret_cast<Gtk::DesktopModuleEntry>(
                               library->Symbol(Gtk::kDesktopModuleEntry))
                         : nullptr;
    if (!entry) {
      std::fprintf(stderr, "cannot load the desktop module %s\n", path.c_str());
      return nullptr;
    }
    return entry(&kHost);
  }();
  return module;
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, WindowCallbacks callbacks) {
  const auto* desktop = Desktop();
  return desktop ? desktop->createWindow(options, std::move(callbacks)) : nullptr;
}

bool HasDisplay() {
  const auto* desktop = Desktop();
  return desktop && desktop->hasDisplay();
}

int32_t ShowMessageDialog(Window* owner, const MessageDialog& dialog) {
  const auto* desktop = Desktop();
  return desktop ? desktop->showMessageDialog(owner, dialog) : 0;
}

std::wstring WebViewEngineVersion() {
  const auto* desktop = Desktop();
  return desktop ? desktop->engineVersion() : std::wstring();
}

}  // namespace Vantrel::Platform
