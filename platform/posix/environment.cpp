// POSIX backend of platform/environment.h: may use getenv/setenv/environ only.
#include "platform/environment.h"

#include <cstdlib>
#include <string>

#include "platform/text.h"

extern char** environ;

namespace Vantrel::Platform {

// Tries the exact name first, then scans environ case-insensitively, so "path" finds PATH. Entries
// without '=' or with an empty name are skipped, and the first match in environ order wins.
std::optional<std::wstring> GetVariable(std::wstring_view name) {
  if (name.empty()) return std::nullopt;
  std::string utf8 = Text::ToUtf8(name);
  if (const char* value = std::getenv(utf8.c_str())) return Text::FromUtf8(value);
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view pair(*entry);
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    if (Text::EqualsNoCase(Text::FromUtf8(pair.substr(0, equals)), name))
      return Text::FromUtf8(pair.substr(equals + 1));
  }
  return std::nullopt;
}

// Names containing '=' are refused; an existing value is overwritten because setenv's third
// argument is 1.
bool SetVariable(std::wstring_view name, std::wstring_view value) {
  if (name.empty() || name.find(L'=') != std::wstring_view::npos) return false;
  return setenv(Text::ToUtf8(name).c_str(), Text::ToUtf8(value).c_str(), 1) == 0;
}

}  // namespace Vantrel::Platform
