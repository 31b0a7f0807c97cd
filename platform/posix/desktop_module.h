// Linux backend, internal: the interface of the desktop module, the shared
// library that holds everything needing GTK and WebKitGTK (the page window,
// its web view, message dialogs, the engine's version). The programs load it
// on first use, so a run without a window never maps those libraries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "platform/window.h"

namespace Vantrel::Platform::Gtk {

// What the module uses of the program that loaded it: the program's own main
// loop, whose task queue exists once per process.
struct DesktopHost {
  bool (*waitAndDispatchOne)();
  void (*postQuit)();
};

struct DesktopModule {
  std::unique_ptr<Window> (*createWindow)(const WindowOptions& options, WindowCallbacks callbacks);
  bool (*hasDisplay)();
  int32_t (*showMessageDialog)(Window* owner, const MessageDialog& dialog);
  std::wstring (*engineVersion)();
};

// The module's one exported function; `host` must outlive the module.
inline constexpr const char* kDesktopModuleEntry = "VantrelDesktopModule";
inline constexpr const char* kDesktopModuleFile = "libvantrel_desktop.so";
using DesktopModuleEntry = const DesktopModule* (*)(const DesktopHost* host);

// Inside the module: the loading program's functions, set by the entry.
const DesktopHost& Host();

// Inside the module: the implementations the entry hands out.
std::unique_ptr<Window> CreatePageWindow(const WindowOptions& options, WindowCallbacks callbacks);
bool HasDisplay();
int32_t ShowMessageDialog(Window* owner, const MessageDialog& dialog);
std::wstring EngineVersion();

}  // namespace Vantrel::Platform::Gtk
