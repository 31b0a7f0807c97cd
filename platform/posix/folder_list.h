// POSIX backend only: colon-separated folder lists (PATH, LD_LIBRARY_PATH).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Platform {

// The absolute folders of a list, in order. Empty and relative entries are
// dropped: they would name the current folder.
inline std::vector<std::string> AbsoluteFoldersOf(std::string_view list) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view folder = list.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    start = end + 1;
  }
  return folders;
}

}  // namespace Vantrel::Platform
