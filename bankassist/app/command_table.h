// The page commands by name: the table the application object fills when it
// is constructed. Names compare exactly (case-sensitive).
//
// Threads: any; the table never changes once built.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Vantrel {

using CommandTable = std::map<std::wstring, int32_t, std::less<>>;

// Ids 1 to 20; 15 has no command.
CommandTable BuildCommandTable();
// The id of a command name, nothing when the table has no such name.
std::optional<int32_t> FindCommandId(const CommandTable& table, std::wstring_view name);

}  // namespace Vantrel
