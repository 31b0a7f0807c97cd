// vantrel-reg's texts: value types by name, data shown and read the way the
// Windows reg tool shows and reads them, and messages for result codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::RegTool {

// "REG_SZ" -> 1, ...; nothing for a name the tool does not know.
std::optional<uint32_t> TypeByName(const std::string& name);
// 1 -> "REG_SZ"; other numbers as "REG_0x<hex>".
std::string TypeName(uint32_t type);

// The data as `query` shows it: texts as text (REG_MULTI_SZ joined by "\0"),
// numbers as 0x<hex>, everything else as hex digits.
std::string ShowData(uint32_t type, const std::vector<uint8_t>& data);

// The bytes `add /t TYPE /d DATA` stores; nothing when DATA does not fit the
// type (a number out of range, odd or non-hex digits).
std::optional<std::vector<uint8_t>> ReadData(uint32_t type, const std::string& data,
                                             const std::string& separator);

// The message for a result code, as the tool prints it after "ERROR: ".
std::string ErrorMessage(LSTATUS status);

}  // namespace Vantrel::RegTool
