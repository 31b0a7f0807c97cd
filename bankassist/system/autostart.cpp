// The log-on start as the desktop keeps it: an XDG autostart entry in the
// user's configuration folder, one file per program.
#include <string>

#include "bankassist/system/os_version.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace Vantrel::System {
namespace {

std::string AutoStartFolder() { return Paths::UserConfigDir() + "/autostart"; }

// One argument of an Exec line: quoted when it holds anything the desktop
// would read specially, with the characters that stay special inside
// quotes escaped. "%" is doubled everywhere (field codes).
std::string ExecArgument(const std::string& argument) {
  std::string quoted;
  bool needsQuotes = argument.empty();
  for (char c : argument) {
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos)
      needsQuotes = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return needsQuotes ? "\"" + quoted + "\"" : quoted;
}

// The Exec value: the arguments of a Windows-style command line, then the
// escaping of a desktop-entry string (a backslash doubled).
std::string ExecLine(std::wstring_view commandLine) {
  std::string line;
  for (const std::wstring& argument : Platform::SplitCommandLine(commandLine)) {
    if (!line.empty()) line += ' ';
    line += ExecArgument(Text::ToUtf8(argument));
  }
  std::string escaped;
  for (char c : line) {
    if (c == '\\') escaped += '\\';
    if (c == '\n') continue;
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::wstring AutoStartEntryName(std::wstring_view commandLine) {
  // The rule reads the program's own path: with blanks and no extension
  // in the arguments (as on Linux), the whole line would otherwise become
  // the name.
  auto arguments = Platform::SplitCommandLine(commandLine);
  if (arguments.empty()) return L"";
  std::wstring_view name = arguments.front();
  if (size_t slash = name.rfind(L'\\'); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
  if (size_t slash = name.rfind(L'/'); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
  if (size_t dot = name.find(L'.'); dot != std::wstring_view::npos) name = name.substr(0, dot);
  return std::wstring(name);
}

bool SetAutoStart(std::wstring_view commandLine, bool enable) {
  std::wstring name = AutoStartEntryName(commandLine);
  if (name.empty()) return false;
  std::string path = AutoStartFolder() + "/" + Text::ToUtf8(name) + ".desktop";
  if (!enable) return Files::DeleteFile(path) == ERROR_SUCCESS;
  if (!Paths::MakeDirs(AutoStartFolder())) return false;
  std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" + Text::ToUtf8(name) + "\n"
      "Exec=" + ExecLine(commandLine) + "\n"
      "NoDisplay=true\n"
      "X-GNOME-Autostart-enabled=true\n";
  return Files::ReplaceFileContents(path, entry) == ERROR_SUCCESS;
}

}  // namespace Vantrel::System
