// Settings store over the registry: see settings.h.
#include "bankassist/app/settings.h"

#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

// Opens (read-only profile) or opens-and-creates (main program) a section.
LSTATUS OpenSection(const std::wstring& path, CSettingsProfile::Access access, Reg::Key* key) {
  // A read-only profile only opens the key, so a missing section fails here and callers fall back
  // to their defaults or to false; the read-write profile creates the whole key path, even for a
  // read.
  if (access == CSettingsProfile::Access::ReadOnly)
    return Reg::OpenKey(Reg::CurrentUser(), path, Reg::KEY_READ, key->put());
  return Reg::CreateKey(Reg::CurrentUser(), path, Reg::KEY_READ | Reg::KEY_WRITE, key->put());
}

}  // namespace

CSettingsProfile::CSettingsProfile(std::wstring_view registryKey, std::wstring_view profileName,
                                   Access access)
    : profilePath_(L"Software\\" + std::wstring(registryKey) + L"\\" + std::wstring(profileName)),
      access_(access) {}

std::wstring CSettingsProfile::SectionPath(std::wstring_view section) const {
  return profilePath_ + L"\\" + std::wstring(section);
}

int32_t CSettingsProfile::GetProfileInt(std::wstring_view section, std::wstring_view name,
                                        int32_t defaultValue) const {
  Reg::Key key;
  if (OpenSection(SectionPath(section), access_, &key) != ERROR_SUCCESS) return defaultValue;
  uint32_t type = 0;
  uint8_t data[4] = {};
  uint32_t size = sizeof data;
  if (Reg::QueryValue(key.get(), name, &type, data, &size) != ERROR_SUCCESS ||
      type != Reg::REG_DWORD || size != sizeof data)
    return defaultValue;
  // The stored bytes are little-endian: 01 00 00 80 gives 0x80000001, which the cast reads as
  // -2147483647.
  return static_cast<int32_t>(static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                              (static_cast<uint32_t>(data[2]) << 16) |
                              (static_cast<uint32_t>(data[3]) << 24));
}

bool CSettingsProfile::WriteProfileInt(std::wstring_view section, std::wstring_view name,
                                       int32_t value) const {
  // The write is refused before OpenSection runs, so a read-only profile never creates a key by
  // writing.
  if (access_ == Access::ReadOnly) return false;
  Reg::Key key;
  if (OpenSection(SectionPath(section), access_, &key) != ERROR_SUCCESS) return false;
  // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and GetProfileInt reads it back
  // as -1.
  return Reg::SetDword(key.get(), name, static_cast<uint32_t>(value)) == ERROR_SUCCESS;
}

std::wstring CSettingsProfile::GetProfileString(std::wstring_view section, std::wstring_view name,
                                                std::wstring_view defaultValue,
                                                size_t bufferChars) const {
  Reg::Key key;
  if (OpenSection(SectionPath(section), access_, &key) != ERROR_SUCCESS)
    return std::wstring(defaultValue);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  LSTATUS status;
  // With no buffer size the whole value is read, whatever its length.
  if (bufferChars == 0) {
    status = Reg::QueryValueBytes(key.get(), name, &type, &data);
  } else {
    // The buffer holds two bytes per UTF-16 character, so 260 characters give 520 bytes; a value
    // that does not fit fails the query.
    data.resize(bufferChars * 2);
    auto size = static_cast<uint32_t>(data.size());
    status = Reg::QueryValue(key.get(), name, &type, data.data(), &size);
    // On success only the bytes actually returned are kept; on failure all of them are dropped.
    data.resize(status == ERROR_SUCCESS ? size : 0);
  }
  // Only REG_SZ counts, so a REG_EXPAND_SZ or binary value also reads as the default.
  if (status != ERROR_SUCCESS || type != Reg::REG_SZ) return std::wstring(defaultValue);
  return Text::FromUtf16Le(data.data(), data.size());
}

bool CSettingsProfile::WriteProfileString(std::wstring_view section, std::wstring_view name,
                                          std::wstring_view text) const {
  if (access_ == Access::ReadOnly) return false;
  Reg::Key key;
  if (OpenSection(SectionPath(section), access_, &key) != ERROR_SUCCESS) return false;
  return Reg::SetString(key.get(), name, text, Reg::REG_SZ) == ERROR_SUCCESS;
}

const CSettingsProfile& MainProgramSettings() {
  // The profile is built once, on the first call, and C++ makes that first construction
  // thread-safe; this matters because the main thread and the job thread both call this function.
  static const CSettingsProfile profile(kSettingsRegistryKey, kSettingsProfileName,
                                        CSettingsProfile::Access::ReadWrite);
  return profile;
}

const CSettingsProfile& TrayCompanionSettings() {
  // This view uses the same key path as the main profile but is opened read-only, so it never
  // creates or changes the key.
  static const CSettingsProfile profile(kSettingsRegistryKey, kSettingsProfileName,
                                        CSettingsProfile::Access::ReadOnly);
  return profile;
}

}  // namespace Vantrel
