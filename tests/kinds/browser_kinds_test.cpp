/*
 * Tests the browser-related kinds against a private TempSysroot. They cover the certificate chain
 * the CFCA kind carries, that kind adding the chain to the system stores, the homepage kind
 * lifting a policy lock, and the compatibility-view kind either adding a domain to its list or
 * accepting every site in all-sites mode. As these tests read the codes, 2 means satisfied or done
 * and -2 means a failed check. -1 is what the group-level kinds return once they are given
 * per-entry work.
 */
#include "bankassist/engine/checkfix/kinds/browser_kinds.h"

#include <gtest/gtest.h>

#include "bankassist/engine/checkfix/checkfix_engine.h"
#include "bankassist/engine/checkfix/kinds/carried_certificates.h"
#include "bankassist/system/cert_stores.h"
#include "bankassist/system/compat_list.h"
#include "tests/kinds/kind_test_support.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Assistant {
namespace {

using Testing::Entry;

// Takes the vector by value so callers can pass a braced list of entries directly.
int32_t CheckGroupOf(ICheckFix& kind, std::vector<ConfigEntry> entries) {
  return CheckEntries(kind, entries, false);
}

// The sysroot is declared before the kind, so it exists before the kind is constructed and
// outlives it.
class CfcaKindTest : public testing::Test {
 protected:
  Testing::TempSysroot root_;
  CheckFixCFCA kind_;
};

TEST_F(CfcaKindTest, CarriedCertificatesHaveTheChainsSubjects) {
  const char* organizations[] = {"CFCA Root CA", "CFCA Policy CA", "CFCA Operation CA", "CFCA Operation CA1",
                                 "CFCA Operation CA2"};
  auto carried = CarriedCfcaCertificates();
  ASSERT_EQ(carried.size(), 5u);
  for (size_t i = 0; i < carried.size(); ++i) {
    Cert::Certificate c{std::vector<uint8_t>(carried[i].begin(), carried[i].end())};
    EXPECT_EQ(Cert::SubjectAttribute(c, "2.5.4.10"), Text::FromUtf8(organizations[i]));
    EXPECT_EQ(Cert::SubjectAttribute(c, "2.5.4.6"), L"CN");
  }
  // The published root as it is.
  EXPECT_EQ(carried[0].size(), 717u);
  // The SHA-1 thumbprint pins the exact bytes of the carried root.
  EXPECT_EQ(Cert::Sha1Thumbprint(Cert::Certificate{{carried[0].begin(), carried[0].end()}}),
            "31BD6AEF73031C5A49338E7A06040DD815EF7512");
}

// A fresh sysroot has none of the chain, so the first check fails. After the fix the root is in
// ROOT and the four non-root certificates are in CA. A second BeginFix still reports 2 and the CA
// count stays at 4, so nothing is added twice.
TEST_F(CfcaKindTest, MissingChainIsAddedToItsStores) {
  EXPECT_EQ(kind_.BeginCheck(), -2);
  EXPECT_EQ(kind_.BeginFix(), 2);
  EXPECT_EQ(kind_.BeginCheck(), 2);
  EXPECT_EQ(System::FindCertificate(L"CFCA Root CA", 2, Cert::OpenSystemStore(L"ROOT")), S_OK);
  EXPECT_EQ(System::FindCertificate(L"CFCA Operation CA2", 2, Cert::OpenSystemStore(L"CA")), S_OK);
  EXPECT_EQ(Cert::OpenSystemStore(L"CA")->All().size(), 4u);
  EXPECT_EQ(kind_.BeginFix(), 2);   // nothing more to add
  EXPECT_EQ(Cert::OpenSystemStore(L"CA")->All().size(), 4u);
}

// Once the stores hold the chain, only an empty group counts as satisfied. Any entry makes both
// the group check and Fix return -1.
TEST_F(CfcaKindTest, GroupChecksAsSatisfiedOnlyWithoutEntries) {
  ASSERT_EQ(kind_.BeginFix(), 2);
  EXPECT_EQ(CheckGroupOf(kind_, {}), 2);
  EXPECT_EQ(CheckGroupOf(kind_, {Entry("")}), -1);
  EXPECT_EQ(kind_.Fix(Entry("")), -1);
}

// Setting the HomePage policy DWORD to 1 for the current user makes BeginCheck fail, and after
// BeginFix the lock no longer causes a failure. The kind takes no per-entry work, so a group with
// an entry gives -1.
TEST(HomepageKindTest, LockedHomepageIsUnlocked) {
  Testing::TempSysroot root;
  CheckFixIEHomepage kind;
  const wchar_t* policy = L"SOFTWARE\\Policies\\Microsoft\\Internet Explorer\\Control Panel";
  EXPECT_EQ(kind.BeginCheck(), 2);
  Testing::SetRegDword(Reg::CurrentUser(), policy, L"HomePage", 1);
  EXPECT_EQ(kind.BeginCheck(), -2);
  EXPECT_EQ(kind.BeginFix(), 2);
  EXPECT_EQ(kind.BeginCheck(), 2);
  EXPECT_EQ(CheckGroupOf(kind, {Entry("")}), -1);
}

class CompatibilityKindTest : public testing::Test {
 protected:
  Testing::TempSysroot root_;
  CheckFixCompatibilityView kind_;
};

// Check fails until Fix writes the domain, and the system list helper then confirms the domain is
// there.
TEST_F(CompatibilityKindTest, DomainIsAddedToTheList) {
  ASSERT_EQ(kind_.BeginCheck(), 2);
  EXPECT_EQ(kind_.Check(Entry("bank.example")), -2);
  EXPECT_EQ(kind_.Fix(Entry("bank.example")), 2);
  EXPECT_EQ(kind_.Check(Entry("bank.example")), 2);
  EXPECT_TRUE(System::IsInCompatibilityList(L"bank.example"));
}

// With the machine-wide all-sites flag set, every entry passes and Fix reports 2 without adding
// the domain to the list.
TEST_F(CompatibilityKindTest, AllSitesModeSatisfiesEveryEntryWithoutWriting) {
  Testing::SetRegDword(Reg::LocalMachine(), L"Software\\Microsoft\\Internet Explorer\\BrowserEmulation",
                       L"AllSitesCompatibilityMode", 1);
  ASSERT_EQ(kind_.BeginCheck(), 2);
  EXPECT_EQ(kind_.Check(Entry("bank.example")), 2);
  EXPECT_EQ(kind_.Fix(Entry("bank.example")), 2);
  EXPECT_FALSE(System::IsInCompatibilityList(L"bank.example"));
  // The user's own setting comes first.
  Testing::SetRegDword(Reg::CurrentUser(), L"Software\\Microsoft\\Internet Explorer\\BrowserEmulation",
                       L"AllSitesCompatibilityMode", 0);
  // BeginCheck is called again because the kind reads the flag there. The user's 0 then disables
  // the machine's 1, so the entry fails.
  ASSERT_EQ(kind_.BeginCheck(), 2);
  EXPECT_EQ(kind_.Check(Entry("bank.example")), -2);
}

}  // namespace
}  // namespace Vantrel::Assistant
