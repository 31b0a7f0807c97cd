// vantrel-reg's commands over a parsed command line (see reg_tool.h).
#pragma once
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace Vantrel::RegTool {

struct Command {
  Command(std::ostream& output, std::ostream& errors, std::istream& input)
      : out(output), err(errors), in(input) {}

  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  Reg::HKEY root = nullptr;
  std::wstring rootName;              // the root's long name
  std::wstring path;                  // below the root
  std::optional<std::wstring> value;  // /v NAME, or /ve (the empty name)
  bool allValues = false;             // /va
  bool recursive = false;             // query /s
  bool force = false;                 // /f, export /y
  bool regedit4 = false;              // export /regedit4
  std::optional<std::string> type;    // add /t
  std::optional<std::string> data;    // add /d
  std::string separator = "\\0";      // add /s
  std::string file;                   // import, export
};

int Query(const Command& command);
int Add(const Command& command);
int Delete(const Command& command);
int Import(const Command& command);
int Export(const Command& command);

}  // namespace Vantrel::RegTool
