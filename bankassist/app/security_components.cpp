/*
 * Loads the optional component libraries listed in kComponents and keeps each found one in the
 * returned vector, so it stays loaded while the caller keeps that vector. For each entry the
 * folder's variables are expanded and the folder is joined to the file name; that path is tried
 * first and the bare file name second, and the first load that succeeds wins.
 */
#include "bankassist/app/security_components.h"

#include "platform/environment.h"

namespace Vantrel {
namespace {

struct Component {
  const wchar_t* folder;    // environment variables expanded first
  const wchar_t* fileName;  // joined to the folder, then tried alone
};

constexpr Component kComponents[] = {
    {L"%CommonProgramFiles%\\Vantrel\\Assistant", L"screenveil.dll"},
    {L"%CommonProgramFiles%\\Vantrel\\", L"Scanward\\scanward.dll"},
};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring PathAppend(std::wstring_view base, std::wstring_view more) {
  while (!more.empty() && IsSeparator(more.front())) more.remove_prefix(1);
  std::wstring joined(base);
  // No separator is added when base already ends in one, so "...\Vantrel\" joined with
  // "Scanward\scanward.dll" keeps a single backslash.
  if (!joined.empty() && !IsSeparator(joined.back()) && !more.empty()) joined += L'\\';
  joined.append(more);
  return joined;
}

std::vector<LoadedComponent> LoadSecurityComponents() {
  std::vector<LoadedComponent> loaded;
  for (const Component& component : kComponents) {
    std::wstring beside = PathAppend(Platform::ExpandVariables(component.folder), component.fileName);
    for (const std::wstring& candidate : {beside, std::wstring(component.fileName)}) {
      if (auto library = Platform::Library::Load(candidate)) {
        loaded.push_back({candidate, std::move(library)});
        break;
      }
    }
  }
  return loaded;
}

}  // namespace Vantrel
