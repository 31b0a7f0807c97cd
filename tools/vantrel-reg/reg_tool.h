// vantrel-reg: query, add, delete, import and export registry keys and
// values, with the commands, options and messages of the Windows reg tool.
//
//   vantrel-reg query  KEY [/v NAME | /ve] [/s]
//   vantrel-reg add    KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
//   vantrel-reg delete KEY [/v NAME | /ve | /va] [/f]
//   vantrel-reg import FILE
//   vantrel-reg export KEY FILE [/y] [/regedit4]
//
// KEY is ROOT\path with ROOT one of HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_CLASSES_ROOT or HKCU, HKLM, HKCR. Without /f (/y for export) a change
// that replaces or removes something asks on `in` first.
//
// Threads: any, one call at a time per stream set.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace Vantrel::RegTool {

// Runs one command (`args` without the program name); the exit status: 0
// done, 1 failed or declined.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in);

}  // namespace Vantrel::RegTool
