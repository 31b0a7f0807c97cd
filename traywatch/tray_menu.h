// The icon's pop-up menu and what its entries do: five entries that open the
// main program on one of its tabs, a separator, and "退出".
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/tray.h"

namespace Vantrel::TrayWatch {

inline constexpr uint32_t kCommandExit = 57665;
// The tab a left click on the icon opens.
inline constexpr int32_t kDefaultTab = 1;

std::vector<Platform::TrayMenuEntry> TrayMenuEntries();

// The main program's tab that a menu command opens; empty for "退出" and for
// commands the menu does not have.
std::optional<int32_t> TabOfCommand(uint32_t command);

}  // namespace Vantrel::TrayWatch
