// The process environment: reading and setting variables, and expanding
// %NAME% references the way Windows expands them.
//
// Threads: reading and expanding from any thread; SetVariable only while no
// other thread reads the environment (start-up).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Vantrel::Platform {

// The variable's value; names compare without regard to case when no
// variable of exactly that name exists (Windows treats them so).
std::optional<std::wstring> GetVariable(std::wstring_view name);
// Sets (or replaces) a variable of this process; false when the name is
// empty or holds "=".
bool SetVariable(std::wstring_view name, std::wstring_view value);

using VariableLookup = std::function<std::optional<std::wstring>(std::wstring_view name)>;

// Replaces every %NAME% whose variable is set with its value. A reference to
// a variable that is not set, an empty "%%" and a lone "%" stay as written.
std::wstring ExpandVariables(std::wstring_view text);
std::wstring ExpandVariables(std::wstring_view text, const VariableLookup& lookup);

}  // namespace Vantrel::Platform
