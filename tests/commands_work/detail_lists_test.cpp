// The page's detail lists: which function each group type calls, in which
// order and with which values.
#include <gtest/gtest.h>

#include "bankassist/commands/detail_lists.h"
#include "tests/commands_work/work_fixture.h"

namespace Vantrel::Testing {
namespace {

using Strings = std::vector<std::string>;

// Three dns entries, of which the second has no ip attribute, and three compatibility entries. The
// url and host groups hold one entry each.
const char* kGroups = R"(<checkitems>
  <config type="dns"><entry ip="10.0.0.1">a.example</entry><entry>b.example</entry><entry ip="10.0.0.3">c.example</entry></config>
  <config type="compatibility"><entry>x.example</entry><entry>y.example</entry><entry>z.example</entry></config>
  <config type="url"><entry>https://bank.example/</entry></config>
  <config type="host"><entry>h.example</entry></config>
</checkitems>)";

TEST(DetailLists, DnsEntriesInOrderWithTheirAddresses) {
  WorkBench bench(kGroups);
  auto& group = *bench.model.FindGroup("dns");
  // Only the middle entry is changed, so each call must carry its own entry's stored status: 0 for
  // the untouched ones and -2 for b.example, whose missing address goes as "".
  group.entries[1].status = -2;
  SendGroupDetails(&bench.host, group, bench.kinds.factory());
  EXPECT_EQ(bench.host.Calls(), (Strings{"setdnsinfo(0, 0, \"a.example\", \"10.0.0.1\")",
                                        "setdnsinfo(1, -2, \"b.example\", \"\")",
                                        "setdnsinfo(2, 0, \"c.example\", \"10.0.0.3\")"}));
}

// The url group has no detail table, so not even an empty list is sent.
TEST(DetailLists, GroupsWithoutATableSendNothing) {
  WorkBench bench(kGroups);
  SendGroupDetails(&bench.host, *bench.model.FindGroup("url"), bench.kinds.factory());
  EXPECT_TRUE(bench.host.Calls().empty());
}

TEST(DetailLists, CompatibilityRecheckStoppingAtAFailureSendsEachStatus) {
  WorkBench bench(kGroups);
  // Only y.example fails the recheck. x.example is rechecked to 2, y.example sends -2, and
  // z.example keeps its untouched 0, so nothing after the failure is rechecked.
  bench.kinds["compatibility"].checks["y.example"] = -2;
  SendGroupDetails(&bench.host, *bench.model.FindGroup("compatibility"), bench.kinds.factory());
  EXPECT_EQ(bench.host.Calls(), (Strings{"setcompainfo(0, 2, \"x.example\")",
                                        "setcompainfo(1, -2, \"y.example\")",
                                        "setcompainfo(2, 0, \"z.example\")"}));
}

TEST(DetailLists, CompatibilityInOrderSendsEveryEntryAsInOrder) {
  WorkBench bench(kGroups);
  auto& group = *bench.model.FindGroup("compatibility");
  // Every stored -2 is replaced by the recheck's 2, so a stale failure never reaches the page.
  for (auto& entry : group.entries) entry.status = -2;  // left over from an earlier check
  SendGroupDetails(&bench.host, group, bench.kinds.factory());
  EXPECT_EQ(bench.host.Calls(), (Strings{"setcompainfo(0, 2, \"x.example\")",
                                        "setcompainfo(1, 2, \"y.example\")",
                                        "setcompainfo(2, 2, \"z.example\")"}));
}

TEST(DetailLists, AFailingPageCallDoesNotStopTheList) {
  WorkBench bench(kGroups);
  // Every page call answers E_FAIL, yet all three dns entries are still sent.
  bench.host.callResult = E_FAIL;
  SendGroupDetails(&bench.host, *bench.model.FindGroup("dns"), bench.kinds.factory());
  EXPECT_EQ(bench.host.Calls().size(), 3u);
}

TEST(DetailLists, ItemInfoAndZoneLevelCarryThePageTypes) {
  WorkBench bench(kGroups);
  SendItemInfo(&bench.host, 3, "name", L"网银控件");
  // The level goes to the page as an unsigned value and false goes as 0u, as the expected setlvl
  // text shows.
  SendZoneLevel(&bench.host, 1, 4, false);
  EXPECT_EQ(bench.host.Calls(),
            (Strings{"setItemInfo(3u, \"name\", \"网银控件\")", "setlvl(1, 4u, 0u)"}));
}

}  // namespace
}  // namespace Vantrel::Testing
