// The certification-authority check: the CA certificates the bank's
// certificates chain to must be installed in the machine's stores, as the
// registry records them.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <span>

namespace Vantrel::UKey {

// Predefined registry roots by their Windows handle values.
inline constexpr uint32_t kRootLocalMachine = 0x80000002u;
inline constexpr uint32_t kRootCurrentUser = 0x80000001u;

struct RegistryRecord {
  uint32_t root;              // 0: the table is empty
  const wchar_t* subkey;
  uint32_t type;              // 3 binary, 4 32-bit number, others text
  const wchar_t* valueName;   // empty: the key's presence is enough
  const uint8_t* expected;    // compared when `compare` is set
  uint32_t expectedSize;
  bool compare;
};

// The 14 CA certificates, by store and SHA-1 thumbprint.
std::span<const RegistryRecord> CaCertificateTable();

// 0 when every record holds, 1 at the first that does not.
int CheckRegistryRecords(std::span<const RegistryRecord> records);

// CheckCertVal: the CA table against the registry.
int CheckCaCertificates();

}  // namespace Vantrel::UKey
