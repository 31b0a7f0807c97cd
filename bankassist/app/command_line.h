// The main program's command line: one optional page number.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel {

// The page number of the arguments after the program name: with exactly one
// argument, its leading decimal number (leading blanks, an optional sign,
// digits up to the first other character; 0 when there are none; held to
// the 32-bit range); with any other count, 0.
int32_t ParsePageNumber(const std::vector<std::wstring>& arguments);

// The main program's tray companion command line: the companion beside the
// program in `folder`, the program's file name, the launch caption 103, the
// tooltip 102, the icon 128 and the start flag (1 at the end of a run, 0 at
// log-on).
std::wstring TrayCompanionCommandLine(std::wstring_view folder, std::wstring_view programFile,
                                      int startFlag);

}  // namespace Vantrel
