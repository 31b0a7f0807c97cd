// The tray companion's run: the log-on schedule test, the single instance,
// the icon with its menu, and the start of the main program on a tab.
//
// Threads: main thread only (it runs the main loop).
#pragma once
#include <string>
#include <vector>

namespace Vantrel::TrayWatch {

// How a run ended, as the process's exit code. Every refusal is silent; the
// codes only tell scripts and tests which rule ended it.
enum class RunEnd : int {
  Finished = 0,            // "退出", or the main program was started
  BadCommandLine = 2,
  AlreadyRunning = 3,
  NoResources = 4,         // the main program's file is not a resource module
  NoDesktop = 5,           // no display to put an icon on
};

// `args` are the command-line arguments after the program name.
RunEnd RunTrayCompanion(const std::vector<std::string>& args);

}  // namespace Vantrel::TrayWatch
