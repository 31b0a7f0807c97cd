// vantrel-reg's texts: see reg_text.h.
#include "tools/vantrel-reg/reg_text.h"

#include <charconv>
#include <cstdio>

#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel::RegTool {
namespace {

struct TypeRow {
  const char* name;
  uint32_t type;
};

// Pairs each accepted type name with its number; TypeByName and TypeName both scan this table, so
// every name listed here is both accepted and printed.
constexpr TypeRow kTypes[] = {
    {"REG_NONE", Reg::REG_NONE},         {"REG_SZ", Reg::REG_SZ},
    {"REG_EXPAND_SZ", Reg::REG_EXPAND_SZ}, {"REG_BINARY", Reg::REG_BINARY},
    {"REG_DWORD", Reg::REG_DWORD},       {"REG_DWORD_BIG_ENDIAN", Reg::REG_DWORD_BIG_ENDIAN},
    {"REG_LINK", Reg::REG_LINK},         {"REG_MULTI_SZ", Reg::REG_MULTI_SZ},
    {"REG_QWORD", Reg::REG_QWORD},
};

uint64_t LittleEndian(const std::vector<uint8_t>& data) {
  uint64_t value = 0;
  // Reads the bytes as a little-endian number by walking from the last byte to the first, e.g. 78
  // 56 34 12 gives 0x12345678; callers pass at most 8 bytes.
  for (size_t i = data.size(); i-- > 0;) value = (value << 8) | data[i];
  return value;
}

std::string Hex(uint64_t value) {
  char text[24];
  // Lower-case hex with a 0x prefix; 24 characters hold the 18 of the largest 64-bit value plus
  // the terminator.
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// A number as the reg tool takes it: decimal, or hexadecimal after 0x.
std::optional<uint64_t> ReadNumber(const std::string& text, uint64_t max) {
  // A hex prefix needs at least one digit after it: "0x" alone has size 2, is read as decimal, and
  // fails when from_chars stops at the x.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  uint64_t value = 0;
  auto [rest, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  // Rejects empty input, signs, spaces, trailing text, overflow and values above max, e.g.
  // 4294967296 for a DWORD exceeds 0xFFFFFFFF.
  if (error != std::errc() || rest != end || begin == end || value > max) return std::nullopt;
  return value;
}

std::vector<uint8_t> Bytes(uint64_t value, size_t count) {
  std::vector<uint8_t> bytes(count);
  // Little-endian: byte i holds bits 8i to 8i+7, e.g. 0x1234 with count 4 gives 34 12 00 00.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

}  // namespace

std::optional<uint32_t> TypeByName(const std::string& name) {
  for (const auto& row : kTypes) {
    // Compares without case, so reg_sz and REG_SZ both match.
    if (Text::EqualsNoCase(Text::FromUtf8(name), Text::FromUtf8(row.name))) return row.type;
  }
  return std::nullopt;
}

std::string TypeName(uint32_t type) {
  for (const auto& row : kTypes) {
    if (row.type == type) return row.name;
  }
  // Unknown numbers print as REG_ followed by hex, e.g. 11 gives REG_0xb.
  return "REG_" + Hex(type);
}

std::string ShowData(uint32_t type, const std::vector<uint8_t>& data) {
  if (type == Reg::REG_SZ || type == Reg::REG_EXPAND_SZ)
    return Text::ToUtf8(Text::FromUtf16Le(data.data(), data.size()));
  if (type == Reg::REG_MULTI_SZ) {
    std::string shown;
    // Walks the list one item at a time, advancing start past the item and its two-byte
    // terminator; an empty item ends the list, and items are joined by the two characters \0.
    for (size_t start = 0; start + 1 < data.size();) {
      std::wstring item = Text::FromUtf16Le(data.data() + start, data.size() - start);
      if (item.empty()) break;
      if (!shown.empty()) shown += "\\0";
      shown += Text::ToUtf8(item);
      start += (item.size() + 1) * 2;
    }
    return shown;
  }
  // Numbers are shown only when the size matches the type; a DWORD or QWORD of any other length
  // falls through to the hex-digit dump.
  if ((type == Reg::REG_DWORD && data.size() == 4) || (type == Reg::REG_QWORD && data.size() == 8))
    return Hex(LittleEndian(data));
  std::string shown;
  char byte[3];
  for (uint8_t b : data) {
    // Upper-case pairs with no separator, e.g. bytes 0A FF show as 0AFF.
    std::snprintf(byte, sizeof byte, "%02X", b);
    shown += byte;
  }
  return shown;
}

std::optional<std::vector<uint8_t>> ReadData(uint32_t type, const std::string& data,
                                             const std::string& separator) {
  switch (type) {
    case Reg::REG_SZ:
    case Reg::REG_EXPAND_SZ:
      return Text::ToUtf16LeZ(Text::FromUtf8(data));
    case Reg::REG_MULTI_SZ: {
      std::vector<uint8_t> bytes;
      // Splits on the separator, by default the two characters \0, e.g. a\0b gives the items a and
      // b followed by the closing zero pair. An empty /d skips the loop and stores only the two
      // zero bytes.
      for (size_t start = 0; !data.empty();) {
        size_t end = data.find(separator, start);
        std::string item = data.substr(start, end == std::string::npos ? end : end - start);
        if (item.empty()) return std::nullopt;  // an empty string would end the list early
        std::vector<uint8_t> wide = Text::ToUtf16LeZ(Text::FromUtf8(item));
        bytes.insert(bytes.end(), wide.begin(), wide.end());
        if (end == std::string::npos) break;
        start = end + separator.size();
      }
      bytes.push_back(0);
      bytes.push_back(0);
      return bytes;
    }
    case Reg::REG_DWORD:
    case Reg::REG_QWORD: {
      bool dword = type == Reg::REG_DWORD;
      // An empty /d stores 0; a DWORD is limited to 32 bits and a QWORD to 64.
      auto number = ReadNumber(data.empty() ? "0" : data, dword ? 0xFFFFFFFFull : ~0ull);
      if (!number) return std::nullopt;
      return Bytes(*number, dword ? 4 : 8);
    }
    default: {
      // REG_BINARY, REG_NONE and the rest: pairs of hex digits.
      if (data.size() % 2 != 0) return std::nullopt;
      std::vector<uint8_t> bytes;
      // Each byte comes from exactly two hex digits in either case, e.g. 0aFF gives 0A FF; a
      // non-hex character fails the error or rest check.
      for (size_t i = 0; i < data.size(); i += 2) {
        uint8_t value = 0;
        auto [rest, error] = std::from_chars(data.data() + i, data.data() + i + 2, value, 16);
        if (error != std::errc() || rest != data.data() + i + 2) return std::nullopt;
        bytes.push_back(value);
      }
      return bytes;
    }
  }
}

// Turns common result codes into the reg tool's texts; ERROR_BAD_PATHNAME and
// ERROR_INVALID_PARAMETER share one text, and any other code is printed as its number.
std::string ErrorMessage(LSTATUS status) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND:
      return "The system was unable to find the specified registry key or value.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_BADDB: return "The configuration registry database is corrupt.";
    case ERROR_KEY_DELETED:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return "Invalid key name.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    default: return "The operation failed with error " + std::to_string(status) + ".";
  }
}

}  // namespace Vantrel::RegTool
