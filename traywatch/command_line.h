// The tray companion's command line: five arguments, as the main program
// writes them for its close and for the log-on entry:
//   <main program file name> <caption string> <tooltip string> <icon> <start flag>
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::TrayWatch {

enum class StartFlag : int32_t {
  AtLogon = 0,          // from the log-on entry: test the schedule first
  ByMainProgram = 1,    // the main program closed and left us running
};

struct CommandLine {
  std::string mainProgramName;   // a bare file name in the companion's own folder
  int32_t captionStringId = 0;
  int32_t tooltipStringId = 0;
  int32_t iconId = 0;
  int32_t startFlag = 0;

  bool StartedAtLogon() const { return startFlag == static_cast<int32_t>(StartFlag::AtLogon); }
};

// `args` are the arguments after the program name. Empty unless there are
// exactly five and the first is a plain file name: the main program is looked
// for in our own folder only, never through a path the command line makes up.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace Vantrel::TrayWatch
