#include "bankassist/app/command_line.h"

#include <algorithm>
#include <limits>

#include "platform/process.h"

namespace Vantrel {
namespace {

bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

int32_t LeadingNumber(std::wstring_view text) {
  size_t position = 0;
  while (position < text.size() && IsSpace(text[position])) ++position;
  bool negative = false;
  if (position < text.size() && (text[position] == L'+' || text[position] == L'-'))
    negative = text[position++] == L'-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; position < text.size() && text[position] >= L'0' && text[position] <= L'9'; ++position)
    value = std::min(kLimit, value * 10 + (text[position] - L'0'));
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t ParsePageNumber(const std::vector<std::wstring>& arguments) {
  return arguments.size() == 1 ? LeadingNumber(arguments[0]) : 0;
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
