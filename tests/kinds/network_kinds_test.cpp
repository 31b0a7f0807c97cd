/*
 * Tests the network kinds. SplitAllowedAddresses breaks a bar-separated "ip" attribute into
 * addresses. CheckFixDns resolves a host through the hosts file in the sysroot and passes only
 * when every resolved address is allowed. CheckFixTrust puts a site in the trusted zone.
 * CheckFixUrl passes only when a connection is made to the URL. None of these tests finds a
 * per-entry repair for the dns or url kinds, whose Fix returns -1.
 */
#include "bankassist/engine/checkfix/kinds/network_kinds.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/zones.h"
#include "tests/kinds/kind_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Assistant {
namespace {

using Testing::Entry;

TEST(AllowedAddressesTest, SplitsAtBars) {
  using List = std::vector<std::string>;
  EXPECT_EQ(SplitAllowedAddresses("10.0.0.1|10.0.0.2"), (List{"10.0.0.1", "10.0.0.2"}));
  // Leading and interior empty parts are kept, but the empty part after the final bar is dropped.
  // An empty text gives no parts at all.
  EXPECT_EQ(SplitAllowedAddresses("10.0.0.1||10.0.0.2|"), (List{"10.0.0.1", "", "10.0.0.2"}));
  EXPECT_EQ(SplitAllowedAddresses("|10.0.0.1"), (List{"", "10.0.0.1"}));
  EXPECT_EQ(SplitAllowedAddresses(""), List{});
}

struct DnsCase {
  const char* name;
  const char* host;
  const char* ip;
  int32_t expected;
};

class DnsKindTest : public testing::TestWithParam<DnsCase> {
 protected:
  void SetUp() override {
    // Two addresses for ebank and one for www let the cases tell one allowed address apart from
    // all of them being allowed.
    root_.WriteFile("etc/hosts", "10.1.1.1 ebank.bank.example\n10.1.1.2 ebank.bank.example\n10.2.2.2 www.bank.example\n");
  }
  Testing::TempSysroot root_;
  CheckFixDns kind_;
};

TEST_P(DnsKindTest, AllResolvedAddressesMustBeAllowed) {
  ConfigEntry entry = Entry(GetParam().host, {{"ip", GetParam().ip}});
  EXPECT_EQ(kind_.Check(entry), GetParam().expected);
  EXPECT_EQ(kind_.Fix(entry), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DnsKindTest,
    testing::Values(DnsCase{"OneOfTwoListed", "ebank.bank.example", "10.1.1.1", -2},
                    DnsCase{"BothListedAnyOrder", "ebank.bank.example", "10.9.9.9|10.1.1.2|10.1.1.1", 2},
                    DnsCase{"SingleAddress", "www.bank.example", "10.2.2.2", 2},
                    DnsCase{"DoesNotResolve", "nowhere.bank.example", "10.1.1.1", -2},
                    DnsCase{"DottedAddressLooksUpItself", "10.2.2.2", "10.2.2.2", 2},
                    DnsCase{"NothingAllowed", "www.bank.example", "", -2}),
    [](const testing::TestParamInfo<DnsCase>& info) { return info.param.name; });

// A second Fix on a site already trusted still reports 2. Text that is not a site fails the check,
// and an empty entry fails the repair.
TEST(TrustKindTest, AddsSiteToTrustedZoneOnce) {
  Testing::TempSysroot root;
  CheckFixTrust kind;
  ConfigEntry site = Entry("https://ebank.bank.example");
  EXPECT_EQ(kind.Check(site), -2);
  EXPECT_EQ(kind.Fix(site), 2);
  EXPECT_EQ(kind.Check(site), 2);
  EXPECT_EQ(kind.Fix(site), 2);
  EXPECT_EQ(kind.Check(Entry("no site")), -2);
  EXPECT_EQ(kind.Fix(Entry("")), -2);
}

TEST(UrlKindTest, ReachableOnlyWhenAConnectionIsMade) {
  CheckFixUrl kind;
  Testing::LoopbackHttpServer server;
  EXPECT_EQ(kind.Check(Entry(server.Url("/"))), 2);
  // A plain server does not speak TLS.
  std::string https = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
  EXPECT_EQ(kind.Check(Entry(https)), -2);
  // The server is destroyed after its URL is taken, so the port has no listener and the check
  // fails.
  auto gone = std::make_unique<Testing::LoopbackHttpServer>();
  std::string closed = gone->Url("/");
  gone.reset();
  EXPECT_EQ(kind.Check(Entry(closed)), -2);
  // A file URL reports -2, like the failed connections.
  EXPECT_EQ(kind.Check(Entry("file:///etc/passwd")), -2);
  EXPECT_EQ(kind.Fix(Entry(server.Url("/"))), -1);
}

}  // namespace
}  // namespace Vantrel::Assistant
