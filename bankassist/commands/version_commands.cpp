/*
 * Answers two page commands: get_version gives the system's or the page engine's version text for
 * the exact lowercase names only, and do_AutoStart builds the tray companion's command line from
 * this executable's own directory and file name, then writes or removes its log-on start.
 */
#include "bankassist/commands/version_commands.h"

#include "bankassist/app/command_line.h"
#include "bankassist/system/os_version.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Vantrel {

void GetVersionCommand(UI::Variant& result, const UI::Variant& what) {
  if (!what.IsText()) return;
  // Compared exactly: "IEversion" is not asked for.
  if (what.bstrVal() == L"ieversion") result = UI::Variant::Text(System::GetIEVersion());
  else if (what.bstrVal() == L"sysversion") result = UI::Variant::Text(System::GetOSVersionString());
}

void DoAutoStartCommand(UI::Variant& result, const UI::Variant& onOff) {
  if (!onOff.IsI4()) return;
  const std::string program = Paths::ExecutablePath();
  const std::wstring commandLine = TrayCompanionCommandLine(
      Text::FromUtf8(Paths::DirName(program)), Text::FromUtf8(Paths::BaseName(program)), 0);
  // Only exactly 1 enables; 0, 2 or -1 all remove the log-on start.
  const bool enable = onOff.intVal() == 1;
  System::SetAutoStart(commandLine, enable);  // the page is told what it asked for
  result = UI::Variant::Bool(enable);
}

}  // namespace Vantrel
