#include "traywatch/command_line.h"

#include <limits>

namespace Vantrel::TrayWatch {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

int32_t ReadLeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Saturate instead of overflowing on absurdly long digit runs.
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<int32_t>::max()) {
      value = std::numeric_limits<int32_t>::max() + int64_t{negative ? 1 : 0};
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  if (args.size() != 5 || !IsPlainFileName(args[0])) return std::nullopt;
  CommandLine line;
  line.mainProgramName = args[0];
  line.captionStringId = ReadLeadingInteger(args[1]);
  line.tooltipStringId = ReadLeadingInteger(args[2]);
  line.iconId = ReadLeadingInteger(args[3]);
  line.startFlag = ReadLeadingInteger(args[4]);
  return line;
}

}  // namespace Vantrel::TrayWatch
