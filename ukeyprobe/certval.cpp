/*
 * Checks a list of registry records in order and reports whether every one is present; the
 * built-in list names CA certificates by store and thumbprint under the local machine root. A
 * record holds when its key opens with query rights, its named value reads, and, only when compare
 * is set, its data matches. For the CA table compare is off and the value is "Blob", so being able
 * to read that value is the whole test.
 */
#include "ukeyprobe/certval.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel::UKey {
namespace {

// String-literal concatenation joins store and thumbprint into the subkey path at compile time, so
// the table stays constexpr with no runtime formatting.
#define CA_RECORD(store, thumbprint)                                                    \
  RegistryRecord {                                                                      \
    kRootLocalMachine,                                                                  \
        L"Software\\Microsoft\\SystemCertificates\\" store L"\\Certificates\\" thumbprint, \
        Reg::REG_BINARY, L"Blob", nullptr, 0, false                                     \
  }

constexpr RegistryRecord kCaTable[] = {
    CA_RECORD(L"Root", L"AE73DFF81CF24E50DD52CA1496E7EF94876061CB"),  // O=CFCA RCA
    CA_RECORD(L"Root", L"31BD6AEF73031C5A49338E7A06040DD815EF7512"),  // O=CFCA Root CA
    CA_RECORD(L"CA", L"492A55D1C034580F92CAD16D21B7972F996DE040"),    // O=CFCA OCA
    CA_RECORD(L"CA", L"12844DEF9B03084180E4FB4DFDFBB4DA8E284602"),    // O=CFCA Operation CA1
    CA_RECORD(L"CA", L"EEB3A1C5A0D7EF6E9604A09C38EB2AA69289AE75"),    // O=CFCA Operation CA2
    CA_RECORD(L"CA", L"51FFA2AD82E01D0FB76FC7750BE646340B630195"),    // O=CFCA Operation CA
    CA_RECORD(L"CA", L"B16BFAE91815A6FCA58C94505A12D33A4A401C27"),    // O=CFCA PCA
    CA_RECORD(L"CA", L"9B05D7C9D1DAACA1A5880E38AB7BFB35A417F9D0"),    // O=CFCA Policy CA
    CA_RECORD(L"CA", L"52F55DFFCB06FA20C18E117B8CE77A9F2F7E4F3A"),    // O=CFCA TEST CA
    CA_RECORD(L"CA", L"0605B626168A7A785D37B978B2D7210585D88FD9"),    // O=NRCAC, CN=ROOTCA
    CA_RECORD(L"CA", L"154AFBA0CF27B2A0B122427DDB1ECD4781DC94DA"),    // CN=CFCA CS SM2 OCA11
    CA_RECORD(L"CA", L"054CAB4BE48E27142ADF169716AAD06385DBB90D"),    // CN=CFCA OCA2
    CA_RECORD(L"CA", L"A8F2DFE36AE0CC2DB9DD38347D30AED9551DD25A"),    // CN=CFCA GT CA
    CA_RECORD(L"CA", L"86C15A65FE115176448A81160B3C9E5189C9AA19"),    // CN=CFCA GT OCA21
};

#undef CA_RECORD

// Any other handle value gives null, which RecordHolds counts as a record that does not hold.
Reg::HKEY RootKey(uint32_t handleValue) {
  switch (handleValue) {
    case kRootLocalMachine: return Reg::LocalMachine();
    case kRootCurrentUser: return Reg::CurrentUser();
    default: return nullptr;
  }
}

bool ValueMatches(const RegistryRecord& record, const std::vector<uint8_t>& data) {
  // Binary data matches on a prefix: with 2 expected bytes, a 5-byte value whose first 2 bytes
  // agree still matches.
  if (record.type == Reg::REG_BINARY) {
    return data.size() >= record.expectedSize &&
           std::equal(record.expected, record.expected + record.expectedSize, data.begin());
  }
  if (record.type == Reg::REG_DWORD) {
    return data.size() == 4 && record.expectedSize >= 4 &&
           std::memcmp(data.data(), record.expected, 4) == 0;
  }
  // Any other type is decoded as UTF-16LE text on both sides and compared whole.
  return Text::FromUtf16Le(data.data(), data.size()) ==
         Text::FromUtf16Le(record.expected, record.expectedSize);
}

bool RecordHolds(const RegistryRecord& record) {
  Reg::HKEY root = RootKey(record.root);
  Reg::Key key;
  if (!root || Reg::OpenKey(root, record.subkey, Reg::KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
    return false;
  if (record.valueName[0] == L'\0') return true;
  // The whole value is read, whatever its size: a large certificate blob is
  // as present as a small one.
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (Reg::QueryValueBytes(key.get(), record.valueName, &type, &data) != ERROR_SUCCESS) return false;
  return !record.compare || ValueMatches(record, data);
}

}  // namespace

std::span<const RegistryRecord> CaCertificateTable() { return kCaTable; }

int CheckRegistryRecords(std::span<const RegistryRecord> records) {
  // An empty span, or one whose first record has root 0, counts as an empty table and passes.
  if (records.empty() || records.front().root == 0) return 0;
  for (const RegistryRecord& record : records) {
    // Stops at the first failing record; later records are not read.
    if (!RecordHolds(record)) return 1;
  }
  return 0;
}

int CheckCaCertificates() { return CheckRegistryRecords(kCaTable); }

}  // namespace Vantrel::UKey
