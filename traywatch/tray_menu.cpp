/*
 * Builds the icon's menu from one table of command, text and tab, and maps a chosen command back
 * to its tab through the same table, so the menu and its actions stay in step.
 */
#include "traywatch/tray_menu.h"

#include <array>

namespace Vantrel::TrayWatch {
namespace {

struct TabEntry {
  uint32_t command;
  const wchar_t* text;
  int32_t tab;
};

constexpr std::array<TabEntry, 5> kTabEntries = {{
    {32781, L"网银检测", 1},
    {32782, L"证书管理", 2},
    {32783, L"快速链接", 3},
    {32784, L"用户管家", 4},
    {32786, L"互动帮助", 5},
}};

}  // namespace

std::vector<Platform::TrayMenuEntry> TrayMenuEntries() {
  std::vector<Platform::TrayMenuEntry> entries;
  for (const TabEntry& entry : kTabEntries) entries.push_back({entry.command, entry.text});
  // Command 0 with empty text is the separator between the tab entries and the exit entry.
  entries.push_back({0, L""});
  entries.push_back({kCommandExit, L"退出"});
  return entries;
}

std::optional<int32_t> TabOfCommand(uint32_t command) {
  for (const TabEntry& entry : kTabEntries)
    if (entry.command == command) return entry.tab;
  return std::nullopt;
}

}  // namespace Vantrel::TrayWatch
