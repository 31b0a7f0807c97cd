// .reg text files, as the Windows registry editor reads and writes them:
// "Windows Registry Editor Version 5.00" (UTF-16LE with a byte-order mark;
// UTF-8 is read too) and the older "REGEDIT4" (8-bit text, read and written
// as UTF-8 here). Keys in brackets ("[-...]" deletes a key with everything
// below it), values as "name"="text", dword:, hex:, hex(N): with "\" line
// continuations, "name"=- deleting a value, ';' comments.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace Vantrel::Reg {

enum class RegFileVersion { Version5, Regedit4 };

struct RegFileEntry {
  enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
  Kind kind = Kind::CreateKey;
  int line = 0;            // the file's line it comes from, from 1
  HKEY root = nullptr;
  std::wstring path;       // below the root; empty for the root itself
  std::wstring valueName;  // empty for the key's default value ("@")
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;  // as the registry keeps it
};

struct RegFileError {
  int line = 0;  // 0 when the fault is not on one line
  std::string message;
};

// Reads a whole .reg file. A malformed file yields false and the first
// faulty line, and no entries, so that nothing of it is imported.
bool ParseRegFile(std::string_view bytes, std::vector<RegFileEntry>* entries,
                  RegFileError* error);

// Applies parsed entries in order: creates keys, deletes keys and values
// (deleting what is already gone is no fault), stores values. Stops at the
// first failure, naming its line.
LSTATUS ApplyRegFile(const std::vector<RegFileEntry>& entries, RegFileError* error);

// The key `path` below `root` with its values and everything beneath it, as
// the bytes of a .reg file. `rootName` is the root's long name as written in
// the file ("HKEY_CURRENT_USER"). Version5 output is exact: importing it
// gives back every value byte for byte, whatever its type.
LSTATUS ExportRegFile(HKEY root, std::wstring_view rootName, std::wstring_view path,
                      RegFileVersion version, std::string* bytes);

}  // namespace Vantrel::Reg
