/*
 * Tests GetUrlZone and AddTrustedSite with a fresh TempSysroot per test, calling the Zones
 * functions directly to set up and check state. Unmapped https sites fall in zone 3, and
 * AddTrustedSite puts patterns in zone 2. The trusted zone's verification flag decides whether
 * SetZoneMapping accepts an http pattern directly.
 */
#include "bankassist/system/zones.h"

#include <gtest/gtest.h>

#include "platform/zones.h"
#include "tests/support/sysroot.h"

namespace Vantrel::System {
namespace {

class ZonesTest : public testing::Test {
 protected:
  // Reads the trusted zone's flags and fails the test through EXPECT_EQ if the call doesn't return
  // S_OK, in which case flags stays 0.
  uint32_t TrustedFlags() {
    uint32_t flags = 0;
    EXPECT_EQ(Zones::GetZoneFlags(Zones::URLZONE_TRUSTED, &flags), S_OK);
    return flags;
  }
  Testing::TempSysroot root_;
};

TEST_F(ZonesTest, UnmappedSitesAreInTheInternetZone) {
  EXPECT_EQ(GetUrlZone(L"https://www.bank.example/"), 3);
  EXPECT_EQ(GetUrlZone(L"file:///tmp/page.html"), 0);
  EXPECT_EQ(GetUrlZone(L"https:///nohost"), -1);
}

struct MappingCase {
  const char* name;
  const wchar_t* pattern;
  const wchar_t* url;
  int zone;
};

class TrustedSiteTest : public ZonesTest, public testing::WithParamInterface<MappingCase> {};

// Each case maps one pattern and checks one URL: host and scheme must match, a *. prefix covers
// deeper subdomains but not siblings of the suffix, and case is ignored.
TEST_P(TrustedSiteTest, AddedPatternCoversItsSites) {
  ASSERT_TRUE(AddTrustedSite(GetParam().pattern));
  EXPECT_EQ(GetUrlZone(GetParam().url), GetParam().zone);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustedSiteTest,
    testing::Values(
        MappingCase{"ExactHost", L"https://ebank.bank.example", L"https://ebank.bank.example/login", 2},
        MappingCase{"OtherHostOfDomainNotCovered", L"https://ebank.bank.example", L"https://www.bank.example/", 3},
        MappingCase{"OtherSchemeNotCovered", L"https://ebank.bank.example", L"http://ebank.bank.example/", 3},
        MappingCase{"WildcardCoversSubdomains", L"https://*.bank.example", L"https://a.b.bank.example/", 2},
        MappingCase{"CountryDomain", L"https://*.bank.com.cn", L"https://ebank.bank.com.cn/", 2},
        MappingCase{"CountryDomainSibling", L"https://*.bank.com.cn", L"https://other.com.cn/", 3},
        MappingCase{"PatternItself", L"https://*.bank.example", L"https://*.bank.example", 2},
        MappingCase{"CaseIgnored", L"https://EBANK.Bank.Example", L"HTTPS://ebank.bank.example/", 2}),
    [](const testing::TestParamInfo<MappingCase>& info) { return info.param.name; });

TEST_F(ZonesTest, PatternInAnotherZoneMovesToTrusted) {
  ASSERT_EQ(Zones::SetZoneMapping(Zones::URLZONE_INTRANET, L"https://ebank.bank.example", Zones::SZM_CREATE), S_OK);
  EXPECT_EQ(GetUrlZone(L"https://ebank.bank.example"), 1);
  EXPECT_TRUE(AddTrustedSite(L"https://ebank.bank.example"));
  EXPECT_EQ(GetUrlZone(L"https://ebank.bank.example"), 2);
  EXPECT_TRUE(AddTrustedSite(L"https://ebank.bank.example"));   // already there
}

// SetZoneMapping refuses an http pattern with E_ACCESSDENIED while the verification flag is set.
// AddTrustedSite must still map it, and must leave the flag set as it found it.
TEST_F(ZonesTest, InsecurePatternIsAddedAndVerificationStaysRequired) {
  ASSERT_NE(TrustedFlags() & Zones::ZAFLAGS_REQUIRE_VERIFICATION, 0u);
  EXPECT_EQ(Zones::SetZoneMapping(Zones::URLZONE_TRUSTED, L"http://www.bank.example", Zones::SZM_CREATE),
            E_ACCESSDENIED);
  EXPECT_TRUE(AddTrustedSite(L"http://www.bank.example"));
  EXPECT_EQ(GetUrlZone(L"http://www.bank.example/"), 2);
  EXPECT_NE(TrustedFlags() & Zones::ZAFLAGS_REQUIRE_VERIFICATION, 0u);
}

TEST_F(ZonesTest, InsecurePatternWithoutVerificationNeedsNoDetour) {
  // The test expects AddTrustedSite to leave these flags exactly as set, and a pattern with no
  // scheme to cover an http URL.
  ASSERT_EQ(Zones::SetZoneFlags(Zones::URLZONE_TRUSTED, 0x43), S_OK);
  EXPECT_TRUE(AddTrustedSite(L"*.bank.example"));
  EXPECT_EQ(GetUrlZone(L"http://www.bank.example/"), 2);
  EXPECT_EQ(TrustedFlags(), 0x43u);
}

}  // namespace
}  // namespace Vantrel::System
