// The registry: hives of keys holding typed values, with the semantics and
// result codes of the Windows registry functions. On Windows the backend
// forwards to the real registry; elsewhere it is a store of our own.
//
// Threads: every function may be called from any thread; a key handle may be
// used from one thread at a time. Processes may share the store.
//
// A hive that cannot be read answers ERROR_BADDB to every call on it (callers
// fall back to their defaults) and is never overwritten; the first such
// answer in a process also tells standard error which file is at fault.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::Reg {

// Value types, numbered as Windows numbers them. Any other number is kept
// and returned as bytes.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr uint32_t REG_LINK = 6;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

// Access rights as Windows names them. The store grants every right it is
// asked for; the bits are kept so that a later backend can pass them on.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
inline constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// An open key. Predefined roots are never null and never closed.
struct KeyObject;
using HKEY = KeyObject*;

HKEY CurrentUser();    // HKEY_CURRENT_USER
HKEY LocalMachine();   // HKEY_LOCAL_MACHINE
HKEY ClassesRoot();    // HKEY_CLASSES_ROOT, the same keys as HKLM\Software\Classes

// Roots by their long and short names ("HKEY_CURRENT_USER", "HKCU", ...);
// null for an unknown name. Compared without regard to case.
HKEY RootByName(std::wstring_view name);
// The long name of a predefined root ("HKEY_LOCAL_MACHINE"); empty for any
// other handle.
std::wstring RootLongName(HKEY root);

// Paths are backslash-separated, relative to `parent`; an empty path opens
// `parent` itself anew. Key and value names compare without regard to case and
// keep the case they were created with.
LSTATUS OpenKey(HKEY parent, std::wstring_view path, uint32_t access, HKEY* result);
// Creates the missing keys of `path`; `created` (optional) tells whether the
// last key was new.
LSTATUS CreateKey(HKEY parent, std::wstring_view path, uint32_t access, HKEY* result,
                  bool* created = nullptr);
LSTATUS CloseKey(HKEY key);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some, as
// Windows answers); DeleteTree deletes a key with everything below it.
LSTATUS DeleteKey(HKEY parent, std::wstring_view path);
LSTATUS DeleteTree(HKEY parent, std::wstring_view path);

// Windows RegQueryValueEx semantics: an empty name is the key's default value.
// `type`, `data` and `size` may each be null. With `data` null, `*size`
// receives the size needed. When `*size` is too small the answer is
// ERROR_MORE_DATA with `*size` set to the size needed and `data` untouched.
LSTATUS QueryValue(HKEY key, std::wstring_view name, uint32_t* type, uint8_t* data,
                   uint32_t* size);
LSTATUS SetValue(HKEY key, std::wstring_view name, uint32_t type, const uint8_t* data,
                 uint32_t size);
LSTATUS DeleteValue(HKEY key, std::wstring_view name);

// Enumeration by index in a stable order (creation order); ERROR_NO_MORE_ITEMS
// past the end.
LSTATUS EnumKey(HKEY key, uint32_t index, std::wstring* name);
LSTATUS EnumValue(HKEY key, uint32_t index, std::wstring* name, uint32_t* type,
                  std::vector<uint8_t>* data);

// Conveniences over the calls above.
LSTATUS QueryValueBytes(HKEY key, std::wstring_view name, uint32_t* type,
                        std::vector<uint8_t>* data);
LSTATUS SetString(HKEY key, std::wstring_view name, std::wstring_view text,
                  uint32_t type = REG_SZ);
LSTATUS SetDword(HKEY key, std::wstring_view name, uint32_t value);

// Closes the key it holds when it goes.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY key) : key_(key) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  Key(Key&& other) noexcept : key_(other.release()) {}
  Key& operator=(Key&& other) noexcept;
  ~Key();

  HKEY get() const { return key_; }
  HKEY* put();  // closes the held key and hands out the slot
  HKEY release();
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace Vantrel::Reg
