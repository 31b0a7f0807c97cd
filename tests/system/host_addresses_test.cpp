/*
 * Checks ResolveHostAddresses against an etc/hosts file written into each test's temporary
 * sysroot. A name maps to every address listed for it, in file order, and letter case in the name
 * is ignored. Commented-out entries and trailing comments don't count. The cases expect a dotted
 * address back only when the hosts file lists it.
 */
#include "bankassist/system/host_addresses.h"

#include <gtest/gtest.h>

#include "tests/support/sysroot.h"

namespace Vantrel::System {
namespace {

using Addresses = std::vector<std::string>;

struct ResolveCase {
  const char* name;
  const wchar_t* host;
  Addresses expected;
};

class ResolveHostAddressesTest : public testing::TestWithParam<ResolveCase> {
 protected:
  void SetUp() override {
    // The third entry shows that text after # on an entry is dropped, and the fourth that a fully
    // commented line adds no third address.
    root_.WriteFile("etc/hosts",
                    "127.0.0.1 localhost\n"
                    "10.1.2.3 ebank.bank.example\n"
                    "10.1.2.4 ebank.bank.example  # second front end\n"
                    "# 10.9.9.9 ebank.bank.example\n");
  }
  Testing::TempSysroot root_;
};

TEST_P(ResolveHostAddressesTest, AnswersAsTheResolverDoes) {
  EXPECT_EQ(ResolveHostAddresses(GetParam().host), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveHostAddressesTest,
    testing::Values(ResolveCase{"NameWithTwoAddresses", L"EBANK.bank.example", {"10.1.2.3", "10.1.2.4"}},
                    ResolveCase{"UnknownName", L"nowhere.example", {}},
                    ResolveCase{"DottedAddressWithName", L"10.1.2.3", {"10.1.2.3"}},
                    ResolveCase{"DottedAddressWithoutName", L"10.7.7.7", {}},
                    ResolveCase{"PartAbove255", L"10.1.2.256", {}},
                    ResolveCase{"Empty", L"", {}}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Vantrel::System
