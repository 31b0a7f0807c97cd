// Programs named by an item's attributes: the first existing path of a "|"
// list, the programs already running, and starting an item's program.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel {

// The characters of the fixed path buffer of the lists, terminator included.
inline constexpr size_t kPathBuffer = 260;

// The parts of a "|" list, in order: every separator ends one part, so
// "a||b" and "a|" hold empty parts.
std::vector<std::string_view> SplitList(std::string_view list);

// Splits the UTF-8 `list` at every "|" (an empty part between two
// separators is a member too), expands %NAME% in each part and returns the
// first expansion naming an existing path; when none does, the last
// expansion tried (empty when it does not fit the path buffer). `found`
// tells which of the two it is.
std::wstring FirstExistingPath(std::string_view list, bool* found);

// True when `path` names an existing file or folder.
bool PathExists(std::wstring_view path);

// Process id to the program file of every running process.
std::map<int64_t, std::wstring> ListProcessImages();

// The first existing program of an item's "process" list: true when a
// process of exactly that program (letter case aside) already runs or it
// was started now; false for an empty list, no existing path or a failed
// start. The program is not waited for.
bool StartItemProcess(std::string_view processList);

}  // namespace Vantrel
