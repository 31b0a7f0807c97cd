// The parts of the registry interface that every backend shares: root names,
// the owning key handle and the typed conveniences.
#include "platform/registry.h"

#include "platform/text.h"

namespace Vantrel::Reg {

namespace {

// Both RootByName and RootLongName search this one table, so a root added here becomes known to
// both.
struct Root {
  const wchar_t* longName;
  const wchar_t* shortName;
  HKEY (*get)();
};

constexpr Root kRoots[] = {
    {L"HKEY_CURRENT_USER", L"HKCU", &CurrentUser},
    {L"HKEY_LOCAL_MACHINE", L"HKLM", &LocalMachine},
    {L"HKEY_CLASSES_ROOT", L"HKCR", &ClassesRoot},
};

}  // namespace

HKEY RootByName(std::wstring_view name) {
  for (const auto& root : kRoots) {
    // Either name matches, regardless of case: "hkcu", "HKCU" and "HKEY_CURRENT_USER" all give
    // CurrentUser().
    if (Text::EqualsNoCase(name, root.longName) || Text::EqualsNoCase(name, root.shortName))
      return root.get();
  }
  return nullptr;
}

std::wstring RootLongName(HKEY root) {
  for (const auto& known : kRoots) {
    // A null handle never matches, so it always yields an empty name.
    if (root && known.get() == root) return known.longName;
  }
  return {};
}

LSTATUS QueryValueBytes(HKEY key, std::wstring_view name, uint32_t* type,
                        std::vector<uint8_t>* data) {
  // The value may grow between asking its size and reading it (the other
  // program writes too); ask again until it fits.
  while (true) {
    // The first query, with data null, only asks for the size. For example, if it answers 10 but
    // the value has grown to 12 bytes, the read returns ERROR_MORE_DATA and the loop asks again.
    uint32_t size = 0;
    LSTATUS status = QueryValue(key, name, type, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    std::vector<uint8_t> buffer(size);
    status = QueryValue(key, name, type, buffer.data(), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return status;
    // The value may also have shrunk, so the buffer is cut to the size the read reports.
    buffer.resize(size);
    if (data) *data = std::move(buffer);
    return ERROR_SUCCESS;
  }
}

LSTATUS SetString(HKEY key, std::wstring_view name, std::wstring_view text, uint32_t type) {
  std::vector<uint8_t> data = Text::ToUtf16LeZ(text);
  return SetValue(key, name, type, data.data(), static_cast<uint32_t>(data.size()));
}

LSTATUS SetDword(HKEY key, std::wstring_view name, uint32_t value) {
  // Stored little-endian, as REG_DWORD data is: 300 gives 2c 01 00 00.
  const uint8_t data[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return SetValue(key, name, REG_DWORD, data, sizeof data);
}

Key& Key::operator=(Key&& other) noexcept {
  // The self check keeps a self-move from closing the handle it would then keep.
  if (this != &other) {
    if (key_) CloseKey(key_);
    key_ = other.release();
  }
  return *this;
}

Key::~Key() {
  if (key_) CloseKey(key_);
}

HKEY* Key::put() {
  // Closing first means that passing put() to OpenKey or CreateKey never leaks the handle held
  // before.
  if (key_) CloseKey(key_);
  key_ = nullptr;
  return &key_;
}

// Ownership passes to the caller, and the destructor then has nothing to close.
HKEY Key::release() {
  HKEY key = key_;
  key_ = nullptr;
  return key;
}

}  // namespace Vantrel::Reg
