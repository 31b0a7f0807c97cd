// The handler behind "do_check", "do_fix" and "do_install": one named check
// (a configuration group, else one of the built-in checks) or one
// installable item by index, checked and, when asked, repaired or installed.
//
// Threads: the thread of the command (the job thread for the page's
// asynchronous calls); page calls are carried to the UI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <string_view>

#include "bankassist/commands/work_services.h"
#include "bankassist/pagehost/dvdialog.h"

namespace Vantrel {

// Item result codes the page shows for an installable item.
namespace ItemStatus {
inline constexpr int32_t Current = 0;      // "已安装最新版本"
inline constexpr int32_t Outdated = 1;     // "已安装但有更新"
inline constexpr int32_t NotInstalled = 2; // "未安装"
inline constexpr int32_t Disabled = 3;     // "已禁用"
}  // namespace ItemStatus

// The item being installed; its address is the context of the item's
// downloads, through which the progress reports tell which item they are of.
std::atomic<int32_t>& InstallingItemSlot();

// The page's code for the result of an item check.
int32_t ItemStatusOfCheck(int32_t checkResult);

// A text argument names a check (VT_BOOL result); a VT_I4 one is an item
// index (VT_I4 result code). Other types and indexes outside the items leave
// `result` as it was.
void RunCheckFix(const WorkServices& services, UI::IDVDialog* host, UI::Variant& result,
                 const UI::Variant& argument, bool checkOnly);

// The built-in checks, for names no configuration group carries: "level",
// "sslcache", "iecache", "firewall", "antivirus", "winupdate", "connection";
// false for any other name.
bool RunBuiltInCheck(const WorkServices& services, UI::IDVDialog* host, std::string_view name,
                     bool checkOnly);

// The "level" check over the Internet and Trusted Sites zones: reports each
// zone with "setlvl", then calls the page's "do_check" with 4.
bool CheckSecurityLevels(UI::IDVDialog* host, bool checkOnly);

}  // namespace Vantrel
