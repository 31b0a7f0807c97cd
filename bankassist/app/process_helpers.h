// Starting command lines, opening an address in the desktop's browser, and
// the machine facts several commands need.
//
// Threads: every function may be called from the UI thread and the job
// thread; Disable/RevertFsRedirection pairs must not interleave across
// threads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/winerror.h"

namespace Vantrel {

// The longest command line RunCommandLine accepts, in UTF-16 units.
inline constexpr size_t kMaxCommandLine = 519;

// Starts a Windows-style command line. Returns the exit code when `wait` is
// true; without waiting, 0 while the process still runs. -1 when it cannot
// be started or the line is longer than kMaxCommandLine. With
// `asDesktopUser` an elevated program starts it with the rights of the
// desktop user instead of its own.
int32_t RunCommandLine(std::wstring_view commandLine, bool wait, bool asDesktopUser);

// The desktop's web browser: the configured one when it is an existing
// program, else the desktop's address opener, else the configured name as
// given (empty when none is configured).
std::wstring GetIEPath();
// Opens `url` in that browser as the desktop user; the address is always
// one argument. S_OK when started, 0x80070002 when no browser is known,
// E_FAIL when the start failed.
HRESULT OpenInIE(std::wstring_view url);

// True when programs can be started with the desktop user's rights apart
// from this program's own.
bool IsVistaOrLater();
// True when the machine's native processor is x64 or Itanium.
bool IsNative64Bit();

// The file-system redirection switch of 32-bit programs on 64-bit systems;
// 0 when the program is not redirected.
int32_t DisableFsRedirection();
int32_t RevertFsRedirection();

}  // namespace Vantrel
