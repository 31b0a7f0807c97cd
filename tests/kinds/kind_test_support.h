// Helpers of the kinds' tests: configuration entries and registry values in
// a private sysroot.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bankassist/engine/config/config_model.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel::Testing {

// Builds an entry with the given text and attributes. When an attribute name repeats, the later
// value overwrites the earlier one.
inline Assistant::ConfigEntry Entry(std::string text,
                                    std::initializer_list<std::pair<std::string, std::string>> attributes = {}) {
  Assistant::ConfigEntry entry;
  entry.text = std::move(text);
  for (const auto& [name, value] : attributes) entry.attributes[name] = value;
  return entry;
}

// Loopback servers are reached directly, whatever proxies the environment names.
inline void ClearProxyVariables() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
}

// Creates the key with full access, or opens it if it exists, and writes the raw bytes with the
// given type. The return codes are not checked.
inline void SetRegValue(Reg::HKEY root, const std::wstring& path, const std::wstring& name, uint32_t type,
                        const std::vector<uint8_t>& data) {
  Reg::Key key;
  Reg::CreateKey(root, path, Reg::KEY_ALL_ACCESS, key.put());
  Reg::SetValue(key.get(), name, type, data.data(), uint32_t(data.size()));
}

inline void SetRegDword(Reg::HKEY root, const std::wstring& path, const std::wstring& name, uint32_t value) {
  // The DWORD is stored low byte first, so 0x12345678 is written as 78 56 34 12.
  SetRegValue(root, path, name, Reg::REG_DWORD,
              {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

// Returns true only when both the open and the query succeed. Because && stops early, no query is
// made when the key cannot be opened.
inline bool GetRegValue(Reg::HKEY root, const std::wstring& path, const std::wstring& name, uint32_t* type,
                        std::vector<uint8_t>* data) {
  Reg::Key key;
  return Reg::OpenKey(root, path, Reg::KEY_READ, key.put()) == ERROR_SUCCESS &&
         Reg::QueryValueBytes(key.get(), name, type, data) == ERROR_SUCCESS;
}

}  // namespace Vantrel::Testing
