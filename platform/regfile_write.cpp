// Writing .reg files: see regfile.h. Every value is written so that reading
// the file back gives the same type and bytes: texts that cannot be written
// as a quoted string go out as hex(1).
#include <cstdio>

#include "platform/regfile.h"
#include "platform/text.h"

namespace Vantrel::Reg {
namespace {

constexpr size_t kLineWidth = 80;

std::wstring Escape(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') out.push_back(L'\\');
    out.push_back(c);
  }
  return out;
}

// The text of REG_SZ data when a quoted string gives back exactly these
// bytes: one terminating zero, no other zero, well-formed UTF-16, one line.
bool AsQuotedText(const std::vector<uint8_t>& data, std::wstring* text) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  *text = Text::FromUtf16Le(data.data(), data.size());
  if (text->find_first_of(L"\r\n") != std::wstring::npos) return false;
  return Text::ToUtf16LeZ(*text) == data;
}

// REGEDIT4 writes texts in 8-bit form: UTF-16LE units become UTF-8, zeros
// (the separators of REG_MULTI_SZ) kept.
std::vector<uint8_t> Utf16LeToUtf8(const std::vector<uint8_t>& data) {
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    if (data[i] == 0 && data[i + 1] == 0) {
      out += Text::ToUtf8(Text::FromUtf16Le(data.data() + start, i - start));
      out.push_back('\0');
      start = i + 2;
    }
  }
  out += Text::ToUtf8(Text::FromUtf16Le(data.data() + start, data.size() - start));
  return std::vector<uint8_t>(out.begin(), out.end());
}

// "name"=hex(N):01,02,... wrapped as the registry editor wraps it: lines of
// at most 80 characters ending in "\", continued after two spaces.
std::wstring HexValue(std::wstring line, uint32_t type, const std::vector<uint8_t>& data) {
  if (type == REG_BINARY) {
    line += L"hex:";
  } else {
    wchar_t kind[16];
    std::swprintf(kind, 16, L"hex(%x):", type);
    line += kind;
  }
  size_t lineStart = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    wchar_t byte[4];
    std::swprintf(byte, 4, L"%02x", data[i]);
    std::wstring token = byte;
    if (i + 1 < data.size()) token += L',';
    if (i > 0 && line.size() - lineStart + token.size() + 1 > kLineWidth) {
      line += L"\\\r\n  ";
      lineStart = line.size() - 2;
    }
    line += token;
  }
  return line;
}

std::wstring FormatValue(const std::wstring& name, uint32_t type, const std::vector<uint8_t>& data,
                         RegFileVersion version) {
  std::wstring line = name.empty() ? L"@=" : L"\"" + Escape(name) + L"\"=";
  std::wstring text;
  if (type == REG_SZ && AsQuotedText(data, &text)) return line + L"\"" + Escape(text) + L"\"";
  if (type == REG_DWORD && data.size() == 4) {
    wchar_t number[16];
    std::swprintf(number, 16, L"dword:%08x",
                  static_cast<unsigned>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                        (static_cast<uint32_t>(data[3]) << 24)));
    return line + number;
  }
  bool isText = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
  if (version == RegFileVersion::Regedit4 && isText) return HexValue(line, type, Utf16LeToUtf8(data));
  return HexValue(line, type, data);
}

LSTATUS WriteKey(HKEY key, const std::wstring& fullName, RegFileVersion version,
                 std::wstring* out) {
  *out += L"[" + fullName + L"]\r\n";
  std::wstring name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  LSTATUS status;
  for (uint32_t i = 0; (status = EnumValue(key, i, &name, &type, &data)) == ERROR_SUCCESS; ++i)
    *out += FormatValue(name, type, data, version) + L"\r\n";
  if (status != ERROR_NO_MORE_ITEMS) return status;
  *out += L"\r\n";
  for (uint32_t i = 0; (status = EnumKey(key, i, &name)) == ERROR_SUCCESS; ++i) {
    Key child;
    LSTATUS opened = OpenKey(key, name, KEY_READ, child.put());
    // A subkey deleted by someone else meanwhile is simply not written.
    if (opened == ERROR_FILE_NOT_FOUND) continue;
    if (opened != ERROR_SUCCESS) return opened;
    LSTATUS written = WriteKey(child.get(), fullName + L"\\" + name, version, out);
    if (written != ERROR_SUCCESS) return written;
  }
  return status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status;
}

}  // namespace

LSTATUS ExportRegFile(HKEY root, std::wstring_view rootName, std::wstring_view path,
                      RegFileVersion version, std::string* bytes) {
  while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  Key key;
  LSTATUS status = OpenKey(root, path, KEY_READ, key.put());
  if (status != ERROR_SUCCESS) return status;
  std::wstring text = version == RegFileVersion::Version5
                          ? L"Windows Registry Editor Version 5.00\r\n\r\n"
                          : L"REGEDIT4\r\n\r\n";
  std::wstring fullName(rootName);
  if (!path.empty()) fullName += L"\\" + std::wstring(path);
  status = WriteKey(key.get(), fullName, version, &text);
  if (status != ERROR_SUCCESS) return status;
  if (version == RegFileVersion::Regedit4) {
    *bytes = Text::ToUtf8(text);
  } else {
    std::vector<uint8_t> wide = Text::ToUtf16LeZ(text);
    bytes->assign("\xFF\xFE");
    bytes->append(wide.begin(), wide.end() - 2);
  }
  return ERROR_SUCCESS;
}

}  // namespace Vantrel::Reg
