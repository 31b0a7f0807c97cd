/*
 * Reads and extends the compatibility-view list kept in the registry, leaving the byte format to
 * CompatListContains and CompatListWithDomain. A lookup reads the current user's value and falls
 * back to the machine's; adding writes only to the current user.
 */
#include "bankassist/system/compat_list.h"

#include "platform/registry.h"

namespace Vantrel::System {
namespace {

constexpr wchar_t kListKey[] =
    L"Software\\Microsoft\\Internet Explorer\\BrowserEmulation\\ClearableListData";
constexpr wchar_t kListValue[] = L"UserFilter";

bool ReadListValue(Reg::HKEY root, std::vector<uint8_t>* value) {
  Reg::Key key;
  // Failing to open the key or read the value both count as having no list for that root; the
  // value's type is not checked when reading.
  if (Reg::OpenKey(root, kListKey, Reg::KEY_READ, key.put()) != ERROR_SUCCESS) return false;
  uint32_t type = 0;
  return Reg::QueryValueBytes(key.get(), kListValue, &type, value) == ERROR_SUCCESS;
}

}  // namespace

bool IsInCompatibilityList(std::wstring_view domain) {
  std::vector<uint8_t> value;
  // HKLM is read only when reading HKCU fails; an HKCU list that lacks the domain does not fall
  // back to HKLM.
  if (!ReadListValue(Reg::CurrentUser(), &value) && !ReadListValue(Reg::LocalMachine(), &value)) {
    return false;
  }
  return CompatListContains(value, domain);
}

bool AddToCompatibilityList(std::wstring_view domain) {
  // An empty domain would add an entry that names no site.
  if (domain.empty()) return false;
  // A domain already listed, even only under HKLM, counts as added, and nothing is written.
  if (IsInCompatibilityList(domain)) return true;
  Reg::Key key;
  LSTATUS status = Reg::OpenKey(Reg::CurrentUser(), kListKey, Reg::KEY_READ | Reg::KEY_WRITE, key.put());
  // The key is created only when it is missing; any other open failure, such as access denied,
  // ends the call with false.
  if (status == ERROR_FILE_NOT_FOUND) {
    status = Reg::CreateKey(Reg::CurrentUser(), kListKey, Reg::KEY_READ | Reg::KEY_WRITE, key.put());
  }
  if (status != ERROR_SUCCESS) return false;
  uint32_t type = 0;
  std::vector<uint8_t> value;
  // A missing value or one that is not binary is treated as empty, and CompatListWithDomain then
  // starts a new list with a fresh header.
  if (Reg::QueryValueBytes(key.get(), kListValue, &type, &value) != ERROR_SUCCESS ||
      type != Reg::REG_BINARY) {
    value.clear();
  }
  std::vector<uint8_t> list = CompatListWithDomain(value, domain);
  return Reg::SetValue(key.get(), kListValue, Reg::REG_BINARY, list.data(), uint32_t(list.size())) ==
         ERROR_SUCCESS;
}

}  // namespace Vantrel::System
