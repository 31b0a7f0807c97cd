/*
 * Accepts the tray companion's arguments only when there are exactly five and the first is a bare
 * file name (not empty, . or .., no slash or backslash), then reads the other four as numbers with
 * Text::LeadingInteger into a CommandLine. Any other input gives nothing.
 */
#include "traywatch/command_line.h"

#include "platform/text.h"

namespace Vantrel::TrayWatch {
namespace {

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  if (args.size() != 5 || !IsPlainFileName(args[0])) return std::nullopt;
  CommandLine line;
  line.mainProgramName = args[0];
  line.captionStringId = Text::LeadingInteger(Text::FromUtf8(args[1]));
  line.tooltipStringId = Text::LeadingInteger(Text::FromUtf8(args[2]));
  line.iconId = Text::LeadingInteger(Text::FromUtf8(args[3]));
  line.startFlag = Text::LeadingInteger(Text::FromUtf8(args[4]));
  return line;
}

}  // namespace Vantrel::TrayWatch
