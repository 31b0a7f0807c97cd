// %NAME% expansion: the rule is the same on every system, only the lookup of
// a variable belongs to the backend.
#include "platform/environment.h"

namespace Vantrel::Platform {

std::wstring ExpandVariables(std::wstring_view text, const VariableLookup& lookup) {
  std::wstring result;
  result.reserve(text.size());
  size_t position = 0;
  while (position < text.size()) {
    size_t open = text.find(L'%', position);
    if (open == std::wstring_view::npos) break;
    size_t close = text.find(L'%', open + 1);
    if (close == std::wstring_view::npos) break;
    result.append(text.substr(position, open - position));
    std::wstring_view name = text.substr(open + 1, close - open - 1);
    std::optional<std::wstring> value;
    if (!name.empty()) value = lookup(name);
    if (value) {
      result += *value;
      position = close + 1;
    } else {
      // Kept as written; the closing '%' may open the next reference.
      result += L'%';
      result.append(name);
      position = close;
    }
  }
  result.append(text.substr(position));
  return result;
}

std::wstring ExpandVariables(std::wstring_view text) {
  return ExpandVariables(text, [](std::wstring_view name) { return GetVariable(name); });
}

}  // namespace Vantrel::Platform
