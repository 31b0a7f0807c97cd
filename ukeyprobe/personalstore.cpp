/*
 * Reads the exact certificate bytes from the current user's MY store through the registry.
 * ReadPersonalCertificates opens the store key and visits each subkey. For each one it reads the
 * Blob value and passes it to CertificateFromBlob, which returns the certificate element of the
 * serialized entry, or the whole value when no such element is found.
 */
#include "ukeyprobe/personalstore.h"

#include <string>

#include "platform/registry.h"

namespace Vantrel::UKey {
namespace {

constexpr wchar_t kPersonalStore[] = L"Software\\Microsoft\\SystemCertificates\\MY\\Certificates";
constexpr uint32_t kCertificateElement = 32;
// Each element header is three little-endian 32-bit words: the id, a second word the code never
// checks, and the data length.
constexpr size_t kElementHeader = 12;

uint32_t LittleEndian32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

}  // namespace

std::vector<uint8_t> CertificateFromBlob(std::span<const uint8_t> blob) {
  size_t at = 0;
  // The test subtracts instead of adding, so it cannot overflow. `at` never passes blob.size(),
  // because it only advances after the length has been checked to fit. Example: in a 20-byte blob
  // whose header gives length 8 and an id other than 32, `at` becomes 20 and the loop ends.
  while (blob.size() - at >= kElementHeader) {
    uint32_t id = LittleEndian32(&blob[at]);
    uint32_t length = LittleEndian32(&blob[at + 8]);
    // An element whose length runs past the end stops the walk, and the whole blob is then
    // returned.
    if (blob.size() - at - kElementHeader < length) break;
    const uint8_t* data = blob.data() + at + kElementHeader;
    if (id == kCertificateElement) return std::vector<uint8_t>(data, data + length);
    at += kElementHeader + length;
  }
  return std::vector<uint8_t>(blob.begin(), blob.end());
}

LSTATUS ReadPersonalCertificates(std::vector<std::vector<uint8_t>>* certificates) {
  certificates->clear();
  Reg::Key store;
  LSTATUS opened = Reg::OpenKey(Reg::CurrentUser(), kPersonalStore, Reg::KEY_READ, store.put());
  // A user who has no MY store yet gets success and an empty list, not an error.
  if (opened == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (opened != ERROR_SUCCESS) return opened;

  std::wstring name;
  // Enumeration stops at the first index that does not return success, whether that is the end of
  // the subkeys or a failure.
  for (uint32_t i = 0; Reg::EnumKey(store.get(), i, &name) == ERROR_SUCCESS; ++i) {
    Reg::Key entry;
    uint32_t type = 0;
    std::vector<uint8_t> blob;
    // An entry that cannot be opened, or whose Blob cannot be read, is skipped. The value type is
    // fetched but not checked.
    if (Reg::OpenKey(store.get(), name, Reg::KEY_QUERY_VALUE, entry.put()) != ERROR_SUCCESS ||
        Reg::QueryValueBytes(entry.get(), L"Blob", &type, &blob) != ERROR_SUCCESS)
      continue;
    certificates->push_back(CertificateFromBlob(blob));
  }
  return ERROR_SUCCESS;
}

}  // namespace Vantrel::UKey
