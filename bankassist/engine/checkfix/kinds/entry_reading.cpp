/*
 * Parses the parts of configuration entries and wraps the registry reads the kinds share. The
 * parsers work on the text alone and keep no state. The registry helpers read into a buffer of
 * fixed size, so an oversized value fails with the platform's status instead of growing the read.
 * The policy helpers build on ReadValueLimited, and ClearPolicyValue deletes only a value
 * PolicyValueSet reports as set.
 */
#include "bankassist/engine/checkfix/kinds/entry_reading.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "bankassist/app/process_helpers.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace Vantrel::Assistant {
namespace {

// ExpandFilePath rejects paths of this many characters or more, leaving 259.
constexpr size_t kMaxPathChars = 260;
// Both policy helpers open with these rights, so a key that cannot be opened for writing reads as
// not set.
constexpr uint32_t kPolicyAccess = Reg::KEY_QUERY_VALUE | Reg::KEY_SET_VALUE | Reg::KEY_CREATE_SUB_KEY;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool SplitKeyPath(std::wstring_view text, Reg::HKEY* root, std::wstring* subKey) {
  size_t slash = text.find(L'\\');
  if (slash == std::wstring_view::npos) return false;
  // Only the part before the first backslash is compared, after case folding: "HKLM\Software\X"
  // gives LocalMachine and "Software\X"; "Foo\Bar" gives CurrentUser and "Bar".
  std::wstring name = Text::FoldCase(text.substr(0, slash));
  if (name == L"hklm" || name == L"hkey_local_machine") {
    *root = Reg::LocalMachine();
  } else if (name == L"hkcr" || name == L"hkey_classes_root") {
    *root = Reg::ClassesRoot();
  } else {
    *root = Reg::CurrentUser();
  }
  *subKey = std::wstring(text.substr(slash + 1));
  return true;
}

uint32_t ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // A negative number may reach one further than a positive one, so the whole signed 32-bit range
  // is covered before its bit pattern is returned unsigned.
  const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at each digit keeps value small however many digits follow: "99999999999" gives
    // 2147483647, "-99999999999" gives -2147483648, returned as 0x80000000.
    if (value > limit) value = limit;
  }
  return static_cast<uint32_t>(static_cast<int32_t>(negative ? -value : value));
}

std::vector<uint8_t> ReadHexPairs(std::string_view text) {
  std::vector<uint8_t> bytes;
  // Example: "0aFZ12" gives the single byte 0x0A; the pair "FZ" stops the read, so "12" is never
  // reached.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(uint8_t(high << 4 | low));
  }
  return bytes;
}

bool Wants64BitView(const ConfigEntry& entry) { return GetAttribute(entry, "bit") == "64"; }

uint32_t EntryAccess(const ConfigEntry& entry, uint32_t access) {
  return Wants64BitView(entry) ? access | Reg::KEY_WOW64_64KEY : access;
}

FsRedirectionOff::FsRedirectionOff(bool active) : active_(active) {
  if (active_) DisableFsRedirection();
}

FsRedirectionOff::~FsRedirectionOff() {
  if (active_) RevertFsRedirection();
}

std::string NativePath(std::wstring_view path) {
  std::string native = Text::ToUtf8(path);
  for (char& c : native) {
    // Each backslash becomes a forward slash; no other character changes.
    if (c == '\\') c = '/';
  }
  return native;
}

std::optional<std::string> ExpandFilePath(std::string_view text) {
  std::wstring expanded = Platform::ExpandVariables(Text::FromUtf8(text));
  if (expanded.size() >= kMaxPathChars) return std::nullopt;
  return NativePath(expanded);
}

LSTATUS ReadValueLimited(Reg::HKEY key, std::wstring_view name, uint32_t limit, uint32_t* type,
                         std::vector<uint8_t>* data) {
  // The buffer starts as `limit` zero bytes; success cuts it to the size the query reports and any
  // failure empties it, so callers never see stale bytes.
  data->assign(limit, 0);
  uint32_t size = limit;
  LSTATUS status = Reg::QueryValue(key, name, type, data->data(), &size);
  data->resize(status == ERROR_SUCCESS ? size : 0);
  return status;
}

LSTATUS ReadStringLimited(Reg::HKEY key, std::wstring_view name, uint32_t maxChars, std::wstring* text) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  // Each UTF-16 character takes two bytes.
  LSTATUS status = ReadValueLimited(key, name, maxChars * 2, &type, &data);
  if (status != ERROR_SUCCESS) return status;
  if (type != Reg::REG_SZ && type != Reg::REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  // An empty value passes; otherwise the byte count must be even and end in a zero UTF-16 unit, so
  // a string stored without its terminator is rejected.
  if (!data.empty() && (data.size() % 2 != 0 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)) {
    return ERROR_INVALID_DATA;
  }
  *text = Text::FromUtf16Le(data.data(), data.size());
  return ERROR_SUCCESS;
}

bool PolicyValueSet(Reg::HKEY root, std::wstring_view keyPath, std::wstring_view valueName) {
  Reg::Key key;
  if (Reg::OpenKey(root, keyPath, kPolicyAccess, key.put()) != ERROR_SUCCESS) return false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  // A value of another type, or one larger than four bytes, counts as not set.
  if (ReadValueLimited(key.get(), valueName, 4, &type, &data) != ERROR_SUCCESS || type != Reg::REG_DWORD) {
    return false;
  }
  uint32_t value = 0;
  std::memcpy(&value, data.data(), data.size());
  return value != 0;
}

bool ClearPolicyValue(Reg::HKEY root, std::wstring_view keyPath, std::wstring_view valueName) {
  // A value that is not set is already cleared, so the key is not opened again.
  if (!PolicyValueSet(root, keyPath, valueName)) return true;
  Reg::Key key;
  return Reg::OpenKey(root, keyPath, kPolicyAccess, key.put()) == ERROR_SUCCESS &&
         Reg::DeleteValue(key.get(), valueName) == ERROR_SUCCESS;
}

}  // namespace Vantrel::Assistant
