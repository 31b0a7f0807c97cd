/*
 * Implements the "registry" and "clsid" kinds. A registry entry's attributes are parsed once into
 * a ValueRule, its key is opened (and created only when repairing), and the value is then compared
 * or rewritten according to its declared type. Before any entry is handled, BeginCheck and
 * BeginFix test or clear the current user's registry-tools policy. The clsid kind requires an
 * InprocServer32 file that exists, then reads the user's add-on Flags. Its repair deletes that
 * settings key when Flags is 1.
 */
#include "bankassist/engine/checkfix/kinds/registry_kinds.h"

#include <cstring>

#include "bankassist/engine/checkfix/kinds/entry_reading.h"
#include "platform/files.h"
#include "platform/text.h"

namespace Vantrel::Assistant {
using namespace CheckFixCode;

namespace {

constexpr wchar_t kSystemPolicies[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr wchar_t kRegistryToolsPolicy[] = L"Disableregistrytools";
constexpr wchar_t kAddOnSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\";
// This access is passed through EntryAccess with the entry before each open or create.
constexpr uint32_t kEntryAccess = Reg::KEY_QUERY_VALUE | Reg::KEY_SET_VALUE | Reg::KEY_CREATE_SUB_KEY;
// These are the size limits handed to ReadStringLimited and ReadValueLimited: string characters,
// binary bytes and path characters.
constexpr uint32_t kStringChars = 512;
constexpr uint32_t kBinaryBytes = 4096;
constexpr uint32_t kPathChars = 260;

// What a registry entry asks for, read once from its attributes.
struct ValueRule {
  std::string type;
  std::wstring name;
  std::string value;
  uint32_t dword = 0;
  // Every bit is set, so an entry without a "mask" attribute compares and writes the whole DWORD.
  uint32_t mask = 0xFFFFFFFF;
  std::vector<uint8_t> binary;
};

ValueRule ReadRule(const ConfigEntry& entry) {
  ValueRule rule;
  rule.type = GetAttribute(entry, "type");
  rule.name = Text::FromUtf8(GetAttribute(entry, "name"));
  rule.value = GetAttribute(entry, "value");
  // The value is parsed both as a decimal number and as hex pairs whatever the type; only the form
  // that matches the type is used later.
  rule.dword = ReadDecimal(rule.value);
  std::string mask = GetAttribute(entry, "mask");
  if (!mask.empty()) rule.mask = ReadDecimal(mask);
  rule.binary = ReadHexPairs(rule.value);
  return rule;
}

// A path that SplitKeyPath cannot split reports ERROR_FILE_NOT_FOUND. When `create` is set, any
// failure to open falls back to CreateKey.
LSTATUS OpenEntryKey(const ConfigEntry& entry, bool create, Reg::Key* key) {
  Reg::HKEY root = nullptr;
  std::wstring subKey;
  if (!SplitKeyPath(Text::FromUtf8(entry.text), &root, &subKey)) return ERROR_FILE_NOT_FOUND;
  uint32_t access = EntryAccess(entry, kEntryAccess);
  LSTATUS status = Reg::OpenKey(root, subKey, access, key->put());
  if (status != ERROR_SUCCESS && create) status = Reg::CreateKey(root, subKey, access, key->put());
  return status;
}

bool IsMissing(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// At most 4 bytes are copied into a zeroed value, so empty data reads as 0.
uint32_t AsDword(const std::vector<uint8_t>& data) {
  uint32_t value = 0;
  std::memcpy(&value, data.data(), data.size() < 4 ? data.size() : 4);
  return value;
}

// An unknown or missing type is a presence test: any value that can be read under the name
// satisfies it.
bool ValueSatisfied(Reg::HKEY key, const ValueRule& rule) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (rule.type == "reg_dword") {
    // Example: with mask 0xFF00, wanted 0x1200 and stored 0x00AB12CD, both masked values are
    // 0x1200, so the check passes.
    return ReadValueLimited(key, rule.name, 4, &type, &data) == ERROR_SUCCESS && type == Reg::REG_DWORD &&
           (rule.mask & AsDword(data)) == (rule.mask & rule.dword);
  }
  if (rule.type == "reg_sz") {
    std::wstring text;
    return ReadStringLimited(key, rule.name, kStringChars, &text) == ERROR_SUCCESS &&
           text == Text::FromUtf8(rule.value);
  }
  if (rule.type == "reg_binary") {
    return ReadValueLimited(key, rule.name, kBinaryBytes, &type, &data) == ERROR_SUCCESS &&
           type == Reg::REG_BINARY && data == rule.binary;
  }
  return ReadValueLimited(key, rule.name, kBinaryBytes, &type, &data) == ERROR_SUCCESS;
}

int32_t FixDword(Reg::HKEY key, const ValueRule& rule) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  LSTATUS status = ReadValueLimited(key, rule.name, 4, &type, &data);
  uint32_t wanted = rule.dword;   // a missing value is written unmasked
  if (status == ERROR_SUCCESS) {
    // A value of another type is left untouched and reported as failed rather than overwritten.
    if (type != Reg::REG_DWORD) return Failed;
    uint32_t stored = AsDword(data);
    if ((rule.mask & stored) == (rule.mask & rule.dword)) return Satisfied;
    // Bits outside the mask keep their stored state. Example: mask 0xFF00, wanted 0x1200 and
    // stored 0x00AB34CD give 0x00AB12CD.
    wanted = (rule.mask & rule.dword) | (stored & ~rule.mask);
  } else if (!IsMissing(status)) {
    return Failed;
  }
  return Reg::SetDword(key, rule.name, wanted) == ERROR_SUCCESS ? Satisfied : Failed;
}

int32_t FixString(Reg::HKEY key, const ValueRule& rule) {
  std::wstring text, wanted = Text::FromUtf8(rule.value);
  LSTATUS status = ReadStringLimited(key, rule.name, kStringChars, &text);
  if (status == ERROR_SUCCESS && text == wanted) return Satisfied;
  // As with DWORDs, a read error other than "missing" fails instead of overwriting.
  if (status != ERROR_SUCCESS && !IsMissing(status)) return Failed;
  return Reg::SetString(key, rule.name, wanted) == ERROR_SUCCESS ? Satisfied : Failed;
}

int32_t FixBinary(Reg::HKEY key, const ValueRule& rule) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  LSTATUS status = ReadValueLimited(key, rule.name, kBinaryBytes, &type, &data);
  if (status == ERROR_SUCCESS) {
    if (type != Reg::REG_BINARY) return Failed;
    if (data == rule.binary) return Satisfied;
  } else if (!IsMissing(status)) {
    return Failed;
  }
  return Reg::SetValue(key, rule.name, Reg::REG_BINARY, rule.binary.data(), uint32_t(rule.binary.size())) ==
                 ERROR_SUCCESS
             ? Satisfied
             : Failed;
}

}  // namespace

// While the policy value is set, the whole kind reports Failed before any entry is checked.
int32_t CheckFixRegistry::BeginCheck() {
  return PolicyValueSet(Reg::CurrentUser(), kSystemPolicies, kRegistryToolsPolicy) ? Failed : Satisfied;
}

int32_t CheckFixRegistry::BeginFix() {
  return ClearPolicyValue(Reg::CurrentUser(), kSystemPolicies, kRegistryToolsPolicy) ? Satisfied : Failed;
}

int32_t CheckFixRegistry::Check(const ConfigEntry& entry) {
  Reg::Key key;
  // The key is opened without creating it, so a missing key fails the check.
  if (OpenEntryKey(entry, false, &key) != ERROR_SUCCESS) return Failed;
  return ValueSatisfied(key.get(), ReadRule(entry)) ? Satisfied : Failed;
}

int32_t CheckFixRegistry::Fix(const ConfigEntry& entry) {
  Reg::Key key;
  // Repair creates a missing key before writing the value into it.
  if (OpenEntryKey(entry, true, &key) != ERROR_SUCCESS) return Failed;
  ValueRule rule = ReadRule(entry);
  if (rule.type == "reg_dword") return FixDword(key.get(), rule);
  if (rule.type == "reg_sz") return FixString(key.get(), rule);
  if (rule.type == "reg_binary") return FixBinary(key.get(), rule);
  // An unknown type reaches here, so a presence-only entry can never be repaired.
  return Failed;   // a presence test cannot be repaired
}

int32_t CheckFixCOM::Check(const ConfigEntry& entry) {
  // Redirection is turned off for the rest of this check when the entry asks for the 64-bit view.
  FsRedirectionOff redirection(Wants64BitView(entry));
  std::wstring clsid = Text::FromUtf8(entry.text);
  Reg::Key server;
  std::wstring path;
  // The server path is the default (unnamed) value of InprocServer32, mapped through NativePath
  // before its existence is tested.
  if (Reg::OpenKey(Reg::ClassesRoot(), L"CLSID\\" + clsid + L"\\InprocServer32", EntryAccess(entry, Reg::KEY_READ),
                   server.put()) != ERROR_SUCCESS ||
      ReadStringLimited(server.get(), L"", kPathChars, &path) != ERROR_SUCCESS ||
      Files::GetPathKind(NativePath(path)) == Files::PathKind::Missing) {
    return Failed;   // not installed
  }
  Reg::Key settings;
  uint32_t type = 0;
  std::vector<uint8_t> flags;
  // Only a readable DWORD Flags equal to exactly 1 means disabled; a missing key, a missing value
  // or any other value counts as enabled.
  if (Reg::OpenKey(Reg::CurrentUser(), kAddOnSettings + clsid, EntryAccess(entry, Reg::KEY_READ), settings.put()) !=
          ERROR_SUCCESS ||
      ReadValueLimited(settings.get(), L"Flags", 4, &type, &flags) != ERROR_SUCCESS || type != Reg::REG_DWORD ||
      AsDword(flags) != 1) {
    return Satisfied;
  }
  return AddOnDisabled;
}

int32_t CheckFixCOM::Fix(const ConfigEntry& entry) {
  // A control that is not installed cannot be repaired here, so Failed becomes CannotHandle;
  // Satisfied passes through unchanged.
  int32_t checked = Check(entry);
  if (checked == AddOnDisabled) {
    // The user's switch lives in this key; removing it enables the add-on.
    Reg::DeleteTree(Reg::CurrentUser(), kAddOnSettings + Text::FromUtf8(entry.text));
    return Satisfied;
  }
  return checked == Failed ? CannotHandle : checked;
}

}  // namespace Vantrel::Assistant
