// The two certificate questions through the exports: the key's certificates
// against the user's personal store, and the CA certificates against the
// machine's stores, both as the registry keeps them.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/ukeyprobe/token_fixture.h"

namespace Vantrel::Testing {
namespace {

using nlohmann::json;

// Reads two hex digits per byte, so a trailing odd digit is dropped: "abc" gives {0xab}. std::stoi
// throws on a pair that is not hex.
std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Each element is the id, the constant 1 and the data length, each as four little-endian bytes,
// then the data. For example, id 3 with 20 bytes starts 03 00 00 00 01 00 00 00 14 00 00 00 and
// takes 32 bytes in all.
void PutElement(std::vector<uint8_t>& blob, uint32_t id, const std::vector<uint8_t>& data) {
  for (uint32_t v : {id, 1u, uint32_t(data.size())})
    for (int i = 0; i < 4; ++i) blob.push_back(uint8_t(v >> (8 * i)));
  blob.insert(blob.end(), data.begin(), data.end());
}

// A Blob value as the store writes it: a hash element, then the certificate.
std::vector<uint8_t> SerializedEntry(const std::vector<uint8_t>& der) {
  std::vector<uint8_t> blob;
  // The 20-byte hash element comes first, so a 9-byte DER gives an entry of 32 + 21 = 53 bytes.
  PutElement(blob, 3, std::vector<uint8_t>(20, 0xAA));
  PutElement(blob, 32, der);
  return blob;
}

void SetBlob(Reg::HKEY root, const std::wstring& path, const std::vector<uint8_t>& blob) {
  Reg::Key key;
  // An ASSERT in a void helper returns only from the helper; the fatal failure is recorded and the
  // calling test goes on.
  ASSERT_EQ(Reg::CreateKey(root, path, Reg::KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
  ASSERT_EQ(Reg::SetValue(key.get(), L"Blob", Reg::REG_BINARY, blob.data(), uint32_t(blob.size())), ERROR_SUCCESS);
}

constexpr char kCertA[] = "308201020304050607";  // stand-ins: only the bytes are compared
constexpr char kCertB[] = "30820a0b0c0d0e0f10";
// Equal to kCertB except in its last byte.
constexpr char kCertBAltered[] = "30820a0b0c0d0e0f11";

// --- CheckCertReg -----------------------------------------------------------

struct RegistrationCase {
  const char* name;
  // Hex certificates the token holds, written into its configuration under certificates.
  std::vector<std::string> onToken;
  std::vector<std::string> registered;  // serialized entries in HKCU\...\MY
  std::vector<std::string> registeredBare;  // bare DER values
  // Merged into the token's configuration before the certificates are set.
  json tokenExtra;
  int32_t expected;
};

class CertificateRegistration : public ModuleSetTest,
                                public ::testing::WithParamInterface<RegistrationCase> {
 protected:
  CertificateRegistration() : ModuleSetTest("standard") {}
};

TEST_P(CertificateRegistration, ComparesEncodedBytes) {
  const RegistrationCase& c = GetParam();
  json extra = c.tokenExtra;
  // Set after the copy, so onToken always decides the certificates even if tokenExtra names some.
  extra["certificates"] = c.onToken;
  Configure(kGen2Module, OneToken("G2", extra));
  const std::wstring store = L"Software\\Microsoft\\SystemCertificates\\MY\\Certificates\\";
  // One counter for both lists keeps every registry key name distinct: two serialized entries take
  // 1 and 2, and a bare one after them takes 3.
  int n = 0;
  for (const std::string& hex : c.registered) SetBlob(Reg::CurrentUser(), store + std::to_wstring(++n), SerializedEntry(Bytes(hex)));
  for (const std::string& hex : c.registeredBare) SetBlob(Reg::CurrentUser(), store + std::to_wstring(++n), Bytes(hex));
  // The key has to be found first; after a failed checkState, checkCertReg answers kNoToken.
  ASSERT_EQ(checkState(), 0);
  EXPECT_EQ(checkCertReg(), c.expected);
}

// A key without certificates gives kNoCertificate whatever the store holds. Otherwise the answer
// is 0 only when every token certificate is registered with equal bytes, in any order, either
// wrapped or bare. A missing one, one differing byte or a matching prefix gives 1, and an
// unreadable value length gives kNoCertificate.
INSTANTIATE_TEST_SUITE_P(
    PersonalStore, CertificateRegistration,
    ::testing::Values(
        RegistrationCase{"NoCertificateOnKey", {}, {kCertA}, {}, json::object(), kNoCertificate},
        RegistrationCase{"BothRegistered", {kCertA, kCertB}, {kCertB, kCertA}, {}, json::object(), 0},
        RegistrationCase{"OneMissing", {kCertA, kCertB}, {kCertA}, {}, json::object(), 1},
        RegistrationCase{"NoStoreYet", {kCertA}, {}, {}, json::object(), 1},
        RegistrationCase{"RegisteredAsBareValue", {kCertA}, {}, {kCertA}, json::object(), 0},
        RegistrationCase{"OneByteDiffers", {kCertB}, {kCertBAltered}, {}, json::object(), 1},
        RegistrationCase{"PrefixOnly", {kCertA}, {"3082010203"}, {}, json::object(), 1},
        RegistrationCase{"UnavailableValueLength", {kCertA}, {kCertA}, {},
                         json{{"value_length", ~0ull}}, kNoCertificate}),
    [](const auto& info) { return info.param.name; });

// --- CheckCertVal -----------------------------------------------------------

// The CA certificates the library must find, written out here on their own
// so a slip in the library's table shows.
const std::pair<const wchar_t*, const wchar_t*> kCaCertificates[] = {
    {L"Root", L"AE73DFF81CF24E50DD52CA1496E7EF94876061CB"}, {L"Root", L"31BD6AEF73031C5A49338E7A06040DD815EF7512"},
    {L"CA", L"492A55D1C034580F92CAD16D21B7972F996DE040"},   {L"CA", L"12844DEF9B03084180E4FB4DFDFBB4DA8E284602"},
    {L"CA", L"EEB3A1C5A0D7EF6E9604A09C38EB2AA69289AE75"},   {L"CA", L"51FFA2AD82E01D0FB76FC7750BE646340B630195"},
    {L"CA", L"B16BFAE91815A6FCA58C94505A12D33A4A401C27"},   {L"CA", L"9B05D7C9D1DAACA1A5880E38AB7BFB35A417F9D0"},
    {L"CA", L"52F55DFFCB06FA20C18E117B8CE77A9F2F7E4F3A"},   {L"CA", L"0605B626168A7A785D37B978B2D7210585D88FD9"},
    {L"CA", L"154AFBA0CF27B2A0B122427DDB1ECD4781DC94DA"},   {L"CA", L"054CAB4BE48E27142ADF169716AAD06385DBB90D"},
    {L"CA", L"A8F2DFE36AE0CC2DB9DD38347D30AED9551DD25A"},   {L"CA", L"86C15A65FE115176448A81160B3C9E5189C9AA19"},
};

std::wstring CaPath(size_t i) {
  return std::wstring(L"Software\\Microsoft\\SystemCertificates\\") + kCaCertificates[i].first +
         L"\\Certificates\\" + kCaCertificates[i].second;
}

class CaCertificates : public ModuleSetTest {
 protected:
  CaCertificates() : ModuleSetTest("standard") {}
  // Each certificate gets a Blob of blobSize bytes, all equal to its index; the tests below show
  // the contents are not compared.
  void InstallAll(size_t blobSize = 900) {
    for (size_t i = 0; i < std::size(kCaCertificates); ++i)
      SetBlob(Reg::LocalMachine(), CaPath(i), std::vector<uint8_t>(blobSize, uint8_t(i)));
  }
};

TEST_F(CaCertificates, AllInstalled) {
  InstallAll();
  EXPECT_EQ(checkCertVal(), 0);
}

TEST_F(CaCertificates, NothingInstalled) { EXPECT_EQ(checkCertVal(), 1); }

TEST_F(CaCertificates, AnyOneMissing) {
  InstallAll();
  // Removing any single entry must turn the answer to 1. The entry is then put back with a 3-byte
  // blob, and the final 0 shows that a blob of any size counts.
  for (size_t i = 0; i < std::size(kCaCertificates); ++i) {
    ASSERT_EQ(Reg::DeleteKey(Reg::LocalMachine(), CaPath(i)), ERROR_SUCCESS);
    EXPECT_EQ(checkCertVal(), 1) << "without " << Text::ToUtf8(CaPath(i));
    SetBlob(Reg::LocalMachine(), CaPath(i), {1, 2, 3});
  }
  EXPECT_EQ(checkCertVal(), 0);
}

TEST_F(CaCertificates, KeyWithoutBlobIsMissing) {
  InstallAll();
  Reg::Key key;
  ASSERT_EQ(Reg::OpenKey(Reg::LocalMachine(), CaPath(5), Reg::KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
  // The key itself stays; only its Blob value is gone.
  ASSERT_EQ(Reg::DeleteValue(key.get(), L"Blob"), ERROR_SUCCESS);
  EXPECT_EQ(checkCertVal(), 1);
}

TEST_F(CaCertificates, LargeBlobsArePresent) {
  InstallAll(6000);
  EXPECT_EQ(checkCertVal(), 0);
}

TEST_F(CaCertificates, OnlyTheMachineStoresCount) {
  // The same paths under the current user do not satisfy the check.
  for (size_t i = 0; i < std::size(kCaCertificates); ++i) SetBlob(Reg::CurrentUser(), CaPath(i), {1});
  EXPECT_EQ(checkCertVal(), 1);
}

TEST_F(CaCertificates, AnswerDoesNotDependOnTheKey) {
  InstallAll();
  ASSERT_EQ(Reg::DeleteKey(Reg::LocalMachine(), CaPath(13)), ERROR_SUCCESS);
  EXPECT_EQ(checkCertVal(), 1);
  // Finding a key afterwards does not change the answer for the missing CA certificate.
  Configure(kGen2Module, OneToken("G2"));
  ASSERT_EQ(checkState(), 0);
  EXPECT_EQ(checkCertVal(), 1);
}

}  // namespace
}  // namespace Vantrel::Testing
