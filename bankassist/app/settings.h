// The settings store: the user's preferences and the times of the last check
// and update check, kept in HKEY_CURRENT_USER\Software\Vantrel\Korvath\Settings
// and shared by the main program (reads and writes) and the tray companion
// (reads only). The four operations follow the framework's profile functions:
// a number is a REG_DWORD, a text a REG_SZ, and a value that is absent, of
// another type, or unreadable reads as the caller's default.
//
// Threads: any; the main program calls them from the main and the job thread,
// and the two programs may use the key at the same time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vantrel {

// The framework's registry key and profile name: the profile is
// HKEY_CURRENT_USER\Software\Vantrel\Korvath.
inline constexpr std::wstring_view kSettingsRegistryKey = L"Vantrel";
inline constexpr std::wstring_view kSettingsProfileName = L"Korvath";
// The one section both programs use.
inline constexpr std::wstring_view kSettingsSection = L"Settings";

class CSettingsProfile {
 public:
  enum class Access {
    ReadWrite,  // the main program: reading or writing creates the key path
    ReadOnly,   // the tray companion: never creates anything, writes fail
  };

  CSettingsProfile(std::wstring_view registryKey, std::wstring_view profileName, Access access);

  int32_t GetProfileInt(std::wstring_view section, std::wstring_view name,
                        int32_t defaultValue) const;
  // Stores `value` as REG_DWORD; false when it could not be stored.
  bool WriteProfileInt(std::wstring_view section, std::wstring_view name, int32_t value) const;

  // `bufferChars`, when not 0, reads as into a buffer of that many characters
  // including the terminating zero: a longer text reads as the default.
  std::wstring GetProfileString(std::wstring_view section, std::wstring_view name,
                                std::wstring_view defaultValue, size_t bufferChars = 0) const;
  // Stores `text` (possibly empty) as REG_SZ; false when it could not be stored.
  bool WriteProfileString(std::wstring_view section, std::wstring_view name,
                          std::wstring_view text) const;

  // The section's key below HKEY_CURRENT_USER ("Software\Vantrel\Korvath\Settings").
  std::wstring SectionPath(std::wstring_view section) const;

 private:
  std::wstring profilePath_;
  Access access_;
};

// The main program's profile.
const CSettingsProfile& MainProgramSettings();
// The tray companion's read-only view of the same key.
const CSettingsProfile& TrayCompanionSettings();

}  // namespace Vantrel
