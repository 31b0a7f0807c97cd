// What the tray companion takes from the main program's file: the tooltip
// text and the icon, found by the numbers of its command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::TrayWatch {

struct MainProgramResources {
  std::wstring tooltip;        // empty when the file has no such string
  std::vector<uint8_t> icon;   // an icon file's bytes
};

// Empty when the file cannot be read as a resource module or has no icon of
// that number. `mainProgram` is the file's full path.
std::optional<MainProgramResources> LoadMainProgramResources(const std::wstring& mainProgram,
                                                             int32_t tooltipStringId,
                                                             int32_t iconId);

}  // namespace Vantrel::TrayWatch
