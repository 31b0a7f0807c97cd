// How the kinds read the parts of a configuration entry: key paths, numbers,
// hexadecimal data, file paths, and the registry reads with the buffer sizes
// the kinds' rules name.
//
// Threads: any; no state.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bankassist/engine/config/config_model.h"
#include "platform/registry.h"

namespace Vantrel::Assistant {

// "HKLM\Software\X": the root named before the first backslash (HKLM, HKCU,
// HKCR in short or long form, any case; any other name is HKCU) and the rest.
// False for a text without a backslash.
bool SplitKeyPath(std::wstring_view text, Reg::HKEY* root, std::wstring* subKey);

// A decimal number read from its leading digits after optional white space
// and sign, kept to the 32-bit range; no digits give 0.
uint32_t ReadDecimal(std::string_view text);

// Pairs of hexadecimal digits up to the first pair that is not one; an odd
// last character is ignored.
std::vector<uint8_t> ReadHexPairs(std::string_view text);

// The access mask for an entry's keys: `access`, plus the 64-bit view when
// the entry's "bit" attribute is exactly "64".
uint32_t EntryAccess(const ConfigEntry& entry, uint32_t access);

// Turns the file-system redirection of a 32-bit program on 64-bit Windows
// off for its lifetime when `active` (elsewhere there is none to turn off).
class FsRedirectionOff {
 public:
  explicit FsRedirectionOff(bool active);
  ~FsRedirectionOff();
  FsRedirectionOff(const FsRedirectionOff&) = delete;
  FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

 private:
  bool active_;
};

// True when the entry's "bit" attribute is exactly "64".
bool Wants64BitView(const ConfigEntry& entry);

// A file path of a configuration: %NAME% references expanded, backslashes
// as folder separators. Nothing when the expansion does not fit in the 260
// characters of a Windows path.
std::optional<std::string> ExpandFilePath(std::string_view text);
// A path as stored in the registry, backslashes as folder separators.
std::string NativePath(std::wstring_view path);

// Registry reads with a fixed buffer, answering as the Windows calls do:
// ERROR_MORE_DATA when the data do not fit.
LSTATUS ReadValueLimited(Reg::HKEY key, std::wstring_view name, uint32_t limit, uint32_t* type,
                         std::vector<uint8_t>* data);
// A REG_SZ or REG_EXPAND_SZ string in a buffer of `maxChars` characters
// (terminating zero included): ERROR_INVALID_DATA for another type or data
// that are not a terminated string.
LSTATUS ReadStringLimited(Reg::HKEY key, std::wstring_view name, uint32_t maxChars, std::wstring* text);
// A 4-byte value of type REG_DWORD, and whether one is set and not 0: the
// policy test of the kinds that look at browser and system policies.
bool PolicyValueSet(Reg::HKEY root, std::wstring_view keyPath, std::wstring_view valueName);
// Deletes that policy value when it is set; false when it is set and stays.
bool ClearPolicyValue(Reg::HKEY root, std::wstring_view keyPath, std::wstring_view valueName);

}  // namespace Vantrel::Assistant
