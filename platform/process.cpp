// The Windows command-line rules, shared by every backend: Windows needs
// them to quote, the others to split.
#include "platform/process.h"

namespace Vantrel::Platform {
namespace {

// Only space and tab separate arguments; any other character, including a newline, belongs to the
// argument.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program name: quotes toggle, nothing is escaped.
size_t ReadProgramName(std::wstring_view line, size_t position, std::wstring* name) {
  // Example: `"C:\Program Files\x.exe" -a` yields C:\Program Files\x.exe, with its backslashes
  // kept literally.
  bool quoted = false;
  for (; position < line.size(); ++position) {
    wchar_t c = line[position];
    if (c == L'"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c)) break;
    *name += c;
  }
  return position;
}

size_t ReadArgument(std::wstring_view line, size_t position, std::wstring* argument) {
  bool quoted = false;
  while (position < line.size()) {
    size_t backslashes = 0;
    while (position < line.size() && line[position] == L'\\') {
      ++backslashes;
      ++position;
    }
    bool atQuote = position < line.size() && line[position] == L'"';
    bool copyChar = true;
    if (atQuote) {
      // 2n backslashes before a quote give n backslashes and the quote toggles quoting; 2n+1 give
      // n and a literal quote. For example, `a\\"b c"` yields `a\b c`. Backslashes not before a
      // quote are kept as they are.
      if (backslashes % 2 == 0) {
        if (quoted && position + 1 < line.size() && line[position + 1] == L'"') {
          ++position;  // "" inside quotes is one literal quote
        } else {
          copyChar = false;
          quoted = !quoted;
        }
      }
      backslashes /= 2;
    }
    argument->append(backslashes, L'\\');
    // The backslashes are appended before this check, so trailing ones at the end of the line are
    // not lost.
    if (position >= line.size() || (!quoted && IsBlank(line[position]))) break;
    if (copyChar) *argument += line[position];
    ++position;
  }
  return position;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> result;
  size_t position = 0;
  while (position < line.size() && IsBlank(line[position])) ++position;
  // An empty or all-blank line gives no elements at all; otherwise the first element is always the
  // program name.
  if (position >= line.size()) return result;
  std::wstring program;
  position = ReadProgramName(line, position, &program);
  result.push_back(std::move(program));
  for (;;) {
    while (position < line.size() && IsBlank(line[position])) ++position;
    if (position >= line.size()) break;
    std::wstring argument;
    position = ReadArgument(line, position, &argument);
    result.push_back(std::move(argument));
  }
  return result;
}

std::wstring QuoteArgument(std::wstring_view argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Backslashes before a quote are doubled and one more escapes the quote: `a\"b` becomes
      // `"a\\\"b"`, and an empty argument becomes `""`.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Backslashes before the closing quote must not escape it.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

}  // namespace Vantrel::Platform
