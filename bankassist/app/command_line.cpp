#include "bankassist/app/command_line.h"

#include "platform/process.h"
#include "platform/text.h"

namespace Vantrel {

int32_t ParsePageNumber(const std::vector<std::wstring>& arguments) {
  return arguments.size() == 1 ? Text::LeadingInteger(arguments[0]) : 0;
}

std::wstring TrayCompanionCommandLine(std::wstring_view folder, std::wstring_view programFile,
                                      int startFlag) {
  std::wstring line = L"\"";
  line.append(folder);
  line += Platform::PathSeparator();
  line += Platform::ProgramFileName(L"traywatch");
  line += L"\" ";
  // A file name with blanks would split into two arguments: only then is it
  // quoted, so the usual line stays exactly as the companion expects it.
  if (programFile.find_first_of(L" \t\"") != std::wstring_view::npos)
    line += Platform::QuoteArgument(programFile);
  else
    line.append(programFile);
  line += L" 103 102 128 ";
  line += startFlag ? L"1" : L"0";
  return line;
}

}  // namespace Vantrel
