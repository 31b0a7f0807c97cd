// Linux backend, the desktop module's entry: may use nothing but the module's own functions.
#include "platform/posix/desktop_module.h"

namespace Vantrel::Platform::Gtk {
namespace {

const DesktopHost* g_host = nullptr;

const DesktopModule kModule = {CreatePageWindow, HasDisplay, ShowMessageDialog, EngineVersion};

}  // namespace

const DesktopHost& Host() { return *g_host; }

}  // namespace Vantrel::Platform::Gtk

extern "C" __attribute__((visibility("default"))) const Vantrel::Platform::Gtk::DesktopModule*
VantrelDesktopModule(const Vantrel::Platform::Gtk::DesktopHost* host) {
  Vantrel::Platform::Gtk::g_host = host;
  return &Vantrel::Platform::Gtk::kModule;
}
