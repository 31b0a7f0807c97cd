// Linux backend of platform/webview_version.h, inside the desktop module: may use WebKitGTK only.
#include "platform/posix/desktop_module.h"

#include <webkit2/webkit2.h>

namespace Vantrel::Platform {

std::wstring Gtk::EngineVersion() {
  // The library loaded at run time, which may be newer than the headers.
  return L"WebKitGTK " + std::to_wstring(webkit_get_major_version()) + L"." +
         std::to_wstring(webkit_get_minor_version()) + L"." +
         std::to_wstring(webkit_get_micro_version());
}

}  // namespace Vantrel::Platform
