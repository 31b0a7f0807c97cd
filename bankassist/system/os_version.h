// The machine facts the page shows (the operating system, the browser
// engine) and the tray companion's start at log-on.
//
// Threads: the UI thread or the job thread; nothing is shared.
#pragma once
#include <string>
#include <string_view>

#include "platform/osversion.h"

namespace Vantrel::System {

// The readable name of a system version: for Windows the product, edition,
// service pack, build and bit width ("Microsoft Windows 7 旗舰版 SP1 (build
// 7601) 64位"); for any other system its own name, kernel and bit width.
std::wstring DescribeOsVersion(const Platform::OsVersion& version);
// The running system's; "Error" when its version cannot be read.
std::wstring GetOSVersionString();
// The version text of the engine that shows the page; empty when unknown.
std::wstring GetIEVersion();

// The log-on entry's name for a command line: the program's file name
// without folder and extension. Empty for an empty command line.
std::wstring AutoStartEntryName(std::wstring_view commandLine);
// Enables (writes) or disables (removes) the desktop's log-on start of
// `commandLine`, an entry in the user's autostart folder named by
// AutoStartEntryName. True on success.
bool SetAutoStart(std::wstring_view commandLine, bool enable);

}  // namespace Vantrel::System
