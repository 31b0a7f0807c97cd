/*
 * Resolves an item's "|" lists of program paths to the first path present on disk, and starts that
 * program unless a running process already has that image. SplitList cuts the list, and
 * FirstExistingPath expands each part and tests it with PathExists. StartItemProcess compares the
 * chosen path with ListProcessImages before launching it.
 */
#include "bankassist/commands/item_paths.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/processes.h"
#include "platform/text.h"

namespace Vantrel {

bool PathExists(std::wstring_view path) {
  return !path.empty() && Files::GetPathKind(Text::ToUtf8(path)) != Files::PathKind::Missing;
}

std::vector<std::string_view> SplitList(std::string_view list) {
  std::vector<std::string_view> parts;
  // The loop runs while start is at most the size, so a trailing separator yields a final empty
  // part: "a|" gives "a" and "", and an empty list gives one empty part.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find('|', start);
    if (end == std::string_view::npos) end = list.size();
    parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::wstring FirstExistingPath(std::string_view list, bool* found) {
  std::wstring buffer;
  *found = false;
  for (std::string_view part : SplitList(list)) {
    buffer = Platform::ExpandVariables(Text::FromUtf8(part));
    // An expansion of 260 or more characters is cleared, so that part counts as missing because
    // PathExists rejects an empty path.
    if (buffer.size() >= kPathBuffer) buffer.clear();  // the expansion does not fit
    if (PathExists(buffer)) {
      *found = true;
      return buffer;
    }
  }
  return buffer;
}

std::map<int64_t, std::wstring> ListProcessImages() { return Platform::RunningProcessImages(); }

bool StartItemProcess(std::string_view processList) {
  if (processList.empty()) return false;
  bool found = false;
  const std::wstring program = FirstExistingPath(processList, &found);
  if (!found) return false;
  for (const auto& [id, image] : ListProcessImages()) {
    // The match is on the whole image path, ignoring case, so the same program run from a
    // different folder does not count as already running.
    if (Text::EqualsNoCase(image, program)) return true;
  }
  Platform::StartOptions options;
  options.detached = true;  // it outlives the assistant, as a program of its own
  return Platform::ChildProcess::Start(Platform::QuoteArgument(program), options) != nullptr;
}

}  // namespace Vantrel
