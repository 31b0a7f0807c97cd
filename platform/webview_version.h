// The engine that shows the program's page in its own window, and its
// version as the running engine reports it.
//
// Threads: any.
#pragma once
#include <string>

namespace Vantrel::Platform {

// "<engine> <major>.<minor>.<micro>", e.g. "WebKitGTK 2.50.1"; empty when
// the engine cannot say.
std::wstring WebViewEngineVersion();

}  // namespace Vantrel::Platform
