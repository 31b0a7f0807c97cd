// The uninstall of an installable item ("do_uninstall"): the item's
// "uninstall_file" list, or else the "UninstallString" of the first usable
// uninstall entry its "uninstall_reg" list names, run and waited for.
//
// Threads: the job thread (the command blocks until the uninstaller ends).
#pragma once
#include <string>
#include <string_view>

#include "bankassist/engine/config/config_model.h"
#include "bankassist/pagehost/variant.h"

namespace Vantrel {

// The uninstall entries' key under HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// An "UninstallString" as the command to run: quotes that enclose the whole
// text are dropped (a quoted program path); any other text, such as a quoted
// path followed by switches, stays a command line as written.
std::wstring UninstallCommandOf(std::wstring_view uninstallString);

// The first usable "UninstallString" of the "|" list of entry names: read as
// REG_SZ or REG_EXPAND_SZ, fitting the path buffer, well terminated. Empty
// when no entry has one.
std::wstring FindUninstallString(std::string_view entryNames);

// Runs the item's uninstaller and waits for it: true when it was started.
// False when the item has no uninstall attribute or nothing could be run.
bool RunItemUninstaller(const Assistant::ConfigItem& item);

// "do_uninstall": `argument` a VT_I4 item index of `model`; the result is
// VT_BOOL. Another type or an index outside the items leaves it empty.
void UninstallItem(Assistant::ConfigModel& model, UI::Variant& result, const UI::Variant& argument);

}  // namespace Vantrel
