/*
 * Tests the certificate-store functions against stores kept under the per-test sysroot. SetUp adds
 * the published GT CA file to ROOT and two generated certificates to CA. The tests then look
 * certificates up by subject text, common name or organisation, add certificates again, try
 * malformed bytes and check the layout of the stored registry value. The TempSysroot member is
 * constructed before SetUp runs, so every store write lands in a fresh folder.
 */
#include "bankassist/system/cert_stores.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/registry.h"
#include "tests/support/sysroot.h"
#include "tests/system/test_certificate.h"

namespace Vantrel::System {
namespace {

using Testing::MakeCertificate;

std::vector<uint8_t> PublishedGtCa() {
  // The path comes from a build-time macro; a missing file gives an empty vector, and the size
  // check in SetUp then fails.
  std::ifstream file(VANTREL_CFCA_GT_CA_FILE, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::unique_ptr<Cert::Store> Open(const wchar_t* name) { return Cert::OpenSystemStore(name); }

class CertStoresTest : public testing::Test {
 protected:
  void SetUp() override {
    gtCa_ = PublishedGtCa();
    // 803 is the length these tests expect of the published file; the blob test below also relies
    // on it.
    ASSERT_EQ(gtCa_.size(), 803u);
    ASSERT_EQ(AddEncodedCertificate(gtCa_, Open(L"ROOT")), S_OK);
    // A first candidate whose organisation only contains the name.
    ASSERT_EQ(AddEncodedCertificate(MakeCertificate({{"C", "CN"}, {"O", "Lanchuan Bank Branch"}}), Open(L"CA")),
              S_OK);
    // Added after the "Branch" certificate, so an organisation search for "Lanchuan Bank" must
    // pass over a non-matching candidate before it finds this one.
    ASSERT_EQ(AddEncodedCertificate(
                  MakeCertificate({{"C", "CN"}, {"O", "Lanchuan Bank"}, {"CN", "Lanchuan Online CA"}}),
                  Open(L"CA")),
              S_OK);
  }
  Testing::TempSysroot root_;
  std::vector<uint8_t> gtCa_;
};

struct FindCase {
  const char* name;
  const wchar_t* text;
  int kind;
  const wchar_t* store;
  HRESULT expected;
};

class FindCertificateTest : public CertStoresTest, public testing::WithParamInterface<FindCase> {};

TEST_P(FindCertificateTest, MatchesAsTheKindSays) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindCertificate(c.text, c.kind, Open(c.store)), c.expected);
}

// As the cases expect, kind 0 matches a case-insensitive substring of the whole subject, kind 1 an
// exact common name and kind 2 an exact organisation.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindCertificateTest,
    testing::Values(
        // The GT CA's subject has no common name: its organisation holds the name.
        FindCase{"SubjectStringFindsRootWithoutCommonName", L"CFCA GT CA", 0, L"ROOT", S_OK},
        FindCase{"SubjectStringIgnoresCase", L"gt ca", 0, L"ROOT", S_OK},
        FindCase{"SubjectStringSpansAttributes", L"CN, CFCA", 0, L"ROOT", S_OK},
        FindCase{"OtherStoreDoesNotHoldIt", L"CFCA GT CA", 0, L"CA", E_FAIL},
        FindCase{"OrganisationExact", L"CFCA GT CA", 2, L"ROOT", S_OK},
        FindCase{"OrganisationIsCaseSensitive", L"cfca gt ca", 2, L"ROOT", E_FAIL},
        FindCase{"OrganisationMustBeWhole", L"CFCA GT", 2, L"ROOT", E_FAIL},
        FindCase{"CommonNameAbsent", L"CFCA GT CA", 1, L"ROOT", E_FAIL},
        FindCase{"CommonNameExact", L"Lanchuan Online CA", 1, L"CA", S_OK},
        FindCase{"OrganisationSkipsToLaterCandidate", L"Lanchuan Bank", 2, L"CA", S_OK},
        FindCase{"NothingMatches", L"Nobody", 0, L"CA", E_FAIL}),
    [](const testing::TestParamInfo<FindCase>& info) { return info.param.name; });

TEST_F(CertStoresTest, FindWithoutAStoreFails) { EXPECT_EQ(FindCertificate(L"CFCA", 0, nullptr), E_FAIL); }

TEST_F(CertStoresTest, AddingAgainReplacesTheSameCertificate) {
  EXPECT_EQ(AddEncodedCertificate(gtCa_, Open(L"ROOT")), S_OK);
  // The ROOT store still holds one certificate after the second add.
  EXPECT_EQ(Open(L"ROOT")->All().size(), 1u);
}

TEST_F(CertStoresTest, CertificateIsKeptWhereWindowsKeepsIt) {
  Reg::Key key;
  ASSERT_EQ(Reg::OpenKey(Reg::CurrentUser(),
                         L"Software\\Microsoft\\SystemCertificates\\ROOT\\Certificates\\"
                         L"EABDA240440ABBD694930A01D09764C6C2D77966",
                         Reg::KEY_READ, key.put()),
            ERROR_SUCCESS);
  uint32_t type = 0;
  std::vector<uint8_t> blob;
  ASSERT_EQ(Reg::QueryValueBytes(key.get(), L"Blob", &type, &blob), ERROR_SUCCESS);
  // Serialized properties: the SHA-1 (id 3), then the certificate (id 32).
  ASSERT_EQ(blob.size(), 12u + 20 + 12 + 803);
  EXPECT_EQ(blob[0], 3);
  EXPECT_EQ(blob[32], 32);
  EXPECT_TRUE(std::equal(gtCa_.begin(), gtCa_.end(), blob.begin() + 44));
}

TEST_F(CertStoresTest, BytesThatAreNoCertificateAreRefused) {
  // Bytes cut at 400, empty bytes, one trailing zero byte and a null store must each be refused.
  std::vector<uint8_t> cut(gtCa_.begin(), gtCa_.begin() + 400);
  EXPECT_EQ(AddEncodedCertificate(cut, Open(L"CA")), E_FAIL);
  EXPECT_EQ(AddEncodedCertificate({}, Open(L"CA")), E_FAIL);
  std::vector<uint8_t> trailing = gtCa_;
  trailing.push_back(0);
  EXPECT_EQ(AddEncodedCertificate(trailing, Open(L"CA")), E_FAIL);
  EXPECT_EQ(AddEncodedCertificate(gtCa_, nullptr), E_FAIL);
}

TEST_F(CertStoresTest, NameAttributeComparesTheWholeValue) {
  Cert::Certificate gt{gtCa_};
  EXPECT_TRUE(CertNameAttributeEquals(gt, "2.5.4.10", L"CFCA GT CA"));
  EXPECT_TRUE(CertNameAttributeEquals(gt, "2.5.4.6", L"CN"));
  EXPECT_FALSE(CertNameAttributeEquals(gt, "2.5.4.10", L"CFCA GT CA "));
  EXPECT_FALSE(CertNameAttributeEquals(gt, "2.5.4.3", L""));
  EXPECT_FALSE(CertNameAttributeEquals(Cert::Certificate{{1, 2, 3}}, "2.5.4.10", L"CFCA GT CA"));
}

}  // namespace
}  // namespace Vantrel::System
