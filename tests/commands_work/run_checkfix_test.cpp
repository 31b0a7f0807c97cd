// do_check, do_fix and do_install below the bridge: configured groups, the
// built-in checks and installable items, over kinds and facts of the test's
// own and the registry store of the test's sysroot.
#include <gtest/gtest.h>

#include "bankassist/commands/run_checkfix.h"
#include "bankassist/commands/zone_levels.h"
#include "platform/registry.h"
#include "tests/commands_work/work_fixture.h"

namespace Vantrel::Testing {
namespace {

using Strings = std::vector<std::string>;
using UI::Variant;

// Items a, b and c are indexes 0, 1 and 2. Item b detects by clsid and then by probe, and has an
// installer. Item c's detect kind is known to no test kind.
const char* kConfig = R"(<checkitems>
  <config type="host"><entry>h1</entry><entry>h2</entry></config>
  <config type="trust"><entry>t1</entry></config>
  <config type="registry"><entry>r1</entry></config>
  <item name="a"><detect dtype="probe">a</detect></item>
  <item name="b"><detect dtype="clsid">{B}</detect><detect dtype="probe">b</detect><installer>setup-b</installer></item>
  <item name="c"><detect dtype="nosuchkind">c</detect></item>
</checkitems>)";

// Result starts empty, so a run that never sets it can be told apart by IsEmpty.
Variant RunOn(WorkBench& bench, const Variant& argument, bool checkOnly) {
  Variant result;
  RunCheckFix(bench.services, &bench.host, result, argument, checkOnly);
  return result;
}

TEST(ConfiguredGroups, CheckChecksEveryEntryAndSendsTheList) {
  WorkBench bench(kConfig);
  // h1 fails with -2, so the check returns false. h2, whose result was never set, is reported as 2
  // in the list.
  bench.kinds["host"].checks["h1"] = -2;
  EXPECT_EQ(RunOn(bench, Variant::Text(L"host"), true), Variant::Bool(false));
  EXPECT_EQ(bench.kinds.log, (Strings{"host Check h1", "host Check h2"}));
  EXPECT_EQ(bench.host.Calls(), (Strings{"sethostinfo(0, -2, \"h1\")", "sethostinfo(1, 2, \"h2\")"}));
}

TEST(ConfiguredGroups, FixRepairsWithoutAList) {
  WorkBench bench(kConfig);
  bench.kinds["host"].checks["h1"] = -2;
  // The check runs first so that h1 is stored as failing. The fix then repairs only h1, returns
  // true and sends no list, so the two calls of the check remain.
  RunOn(bench, Variant::Text(L"host"), true);
  bench.kinds.log.clear();
  EXPECT_EQ(RunOn(bench, Variant::Text(L"host"), false), Variant::Bool(true));
  EXPECT_EQ(bench.kinds.log, (Strings{"host Fix h1"}));
  EXPECT_EQ(bench.host.Calls().size(), 2u);  // only the check's list
}

// The check and fix values that the test kind gives for t1, the expected result and the expected
// kind log.
struct TrustCase {
  const char* name;
  int32_t check, fix;
  bool result;
  Strings log;
};
class TrustRepairedByACheck : public ::testing::TestWithParam<TrustCase> {};

TEST_P(TrustRepairedByACheck, ReportsTheRepair) {
  const auto& c = GetParam();
  WorkBench bench(kConfig);
  bench.kinds["trust"].checks["t1"] = c.check;
  bench.kinds["trust"].fixes["t1"] = c.fix;
  EXPECT_EQ(RunOn(bench, Variant::Text(L"trust"), true), Variant::Bool(c.result));
  EXPECT_EQ(bench.kinds.log, c.log);
  // Each case sends exactly one page call.
  ASSERT_EQ(bench.host.Calls().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustRepairedByACheck,
    ::testing::Values(TrustCase{"InOrder", 2, 2, true, {"trust Check t1"}},
                      TrustCase{"MissingAndAdded", -2, 2, true, {"trust Check t1", "trust Fix t1"}},
                      TrustCase{"MissingAndNotAdded", -2, -2, false, {"trust Check t1", "trust Fix t1"}}),
    [](const auto& info) { return info.param.name; });

TEST(ConfiguredGroups, ANameOfNoGroupAndNoBuiltInCheckIsFalse) {
  WorkBench bench(kConfig);
  // "cfca" is neither a group nor a built-in check, and "Host" fails to match "host", so names are
  // compared with case. Nothing is checked either way.
  EXPECT_EQ(RunOn(bench, Variant::Text(L"cfca"), true), Variant::Bool(false));
  EXPECT_EQ(RunOn(bench, Variant::Text(L"Host"), true), Variant::Bool(false));
  EXPECT_TRUE(bench.kinds.log.empty());
}

TEST(ConfiguredGroups, OtherArgumentTypesLeaveTheResultEmpty) {
  WorkBench bench(kConfig);
  // Null, Bool, Double and Missing arguments are neither a name nor an index.
  for (const Variant& argument : {Variant(), Variant::Bool(true), Variant::Double(1.0), Variant::Missing()}) {
    EXPECT_TRUE(RunOn(bench, argument, false).IsEmpty());
  }
  EXPECT_TRUE(bench.kinds.log.empty());
}

// ---- Built-in checks.

struct BuiltInCase {
  const char* name;
  const wchar_t* check;
  bool checkOnly;
  // Sets the machine facts a case needs; nullptr keeps the bench's own.
  std::function<void(MachineFacts&)> facts;
  bool result;
};
class BuiltInChecks : public ::testing::TestWithParam<BuiltInCase> {};

// Fills the product list and returns S_FALSE when it is empty, S_OK otherwise.
HRESULT Products(std::vector<MachineFacts::Product>* out, std::vector<MachineFacts::Product> list) {
  *out = std::move(list);
  return out->empty() ? S_FALSE : S_OK;
}

TEST_P(BuiltInChecks, AnswerFromTheMachineFacts) {
  const auto& c = GetParam();
  // No groups are configured, so the name can only reach a built-in check.
  WorkBench bench("<checkitems/>");
  if (c.facts) c.facts(bench.services.facts);
  EXPECT_EQ(RunOn(bench, Variant::Text(c.check), c.checkOnly), Variant::Bool(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltInChecks,
    ::testing::Values(
        BuiltInCase{"SslCacheCheck", L"sslcache", true, nullptr, false},
        BuiltInCase{"SslCacheFix", L"sslcache", false, nullptr, true},
        BuiltInCase{"IeCacheCheck", L"iecache", true, nullptr, false},
        BuiltInCase{"IeCacheFix", L"iecache", false, nullptr, true},
        BuiltInCase{"SystemFirewallOn", L"firewall", true,
                    [](MachineFacts& f) { f.systemFirewallOn = [](bool* on) { *on = true; return S_OK; }; }, true},
        BuiltInCase{"SystemFirewallOffProductOn", L"firewall", true,
                    [](MachineFacts& f) {
                      f.systemFirewallOn = [](bool* on) { *on = false; return S_OK; };
                      // The system firewall is off, but one product reports on, which makes the
                      // check true. Going by the antivirus case names, the first product field is
                      // the on flag and the second whether the product is current.
                      f.firewallProducts = [](auto* out) { return Products(out, {{false, false}, {true, false}}); };
                    }, true},
        BuiltInCase{"FirewallQueryFailsNoProducts", L"firewall", false,
                    [](MachineFacts& f) {
                      // A failed system query with an empty product list gives false, even for a
                      // repair.
                      f.systemFirewallOn = [](bool*) { return E_FAIL; };
                      f.firewallProducts = [](auto* out) { return Products(out, {}); };
                    }, false},
        BuiltInCase{"AntivirusOnButStale", L"antivirus", true,
                    [](MachineFacts& f) { f.antivirusProducts = [](auto* out) { return Products(out, {{true, false}}); }; }, false},
        BuiltInCase{"AntivirusOnAndCurrent", L"antivirus", true,
                    [](MachineFacts& f) { f.antivirusProducts = [](auto* out) { return Products(out, {{false, true}, {true, true}}); }; }, true},
        BuiltInCase{"AntivirusQueryFails", L"antivirus", true,
                    [](MachineFacts& f) { f.antivirusProducts = [](auto*) { return E_FAIL; }; }, false},
        BuiltInCase{"AutoUpdatesOn", L"winupdate", true, [](MachineFacts& f) { f.autoUpdateOn = [] { return true; }; }, true},
        BuiltInCase{"AutoUpdatesOff", L"winupdate", true, [](MachineFacts& f) { f.autoUpdateOn = [] { return false; }; }, false},
        BuiltInCase{"Connected", L"connection", true, [](MachineFacts& f) { f.networkConnected = [] { return true; }; }, true},
        BuiltInCase{"NotConnected", L"connection", false, [](MachineFacts& f) { f.networkConnected = [] { return false; }; }, false},
        BuiltInCase{"UnknownName", L"nosuchcheck", false, nullptr, false}),
    [](const auto& info) { return info.param.name; });

// The counters show which runs actually empty the caches.
TEST(BuiltInCaches, OnlyARepairEmptiesThem) {
  WorkBench bench("<checkitems/>");
  int ssl = 0, cache = 0;
  bench.services.facts.clearSslCache = [&] { ++ssl; };
  bench.services.facts.clearBrowserCache = [&] { ++cache; };
  RunOn(bench, Variant::Text(L"sslcache"), true);
  RunOn(bench, Variant::Text(L"iecache"), true);
  // Checks report false without clearing anything.
  EXPECT_EQ(ssl + cache, 0);
  RunOn(bench, Variant::Text(L"sslcache"), false);
  RunOn(bench, Variant::Text(L"iecache"), false);
  EXPECT_EQ(ssl, 1);
  EXPECT_EQ(cache, 1);
}

// ---- Security levels over the zones of the registry store.

constexpr wchar_t kZones[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\";

// Writes both dwords under the zone's key of the current user's store, creating the key when it is
// missing.
void SetZone(uint32_t zone, uint32_t current, uint32_t recommended) {
  Reg::Key key;
  ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), kZones + std::to_wstring(zone),
                           Reg::KEY_READ | Reg::KEY_WRITE, key.put()), ERROR_SUCCESS);
  Reg::SetDword(key.get(), L"CurrentLevel", current);
  Reg::SetDword(key.get(), L"RecommendedLevel", recommended);
}

uint32_t ReadZoneDword(uint32_t zone, const wchar_t* name) {
  Reg::Key key;
  // 0xFFFFFFFF is left when the key or the value is missing, so callers can tell an absent value
  // apart.
  uint32_t value = 0xFFFFFFFF, size = sizeof(value), type = 0;
  if (Reg::OpenKey(Reg::CurrentUser(), kZones + std::to_wstring(zone), Reg::KEY_READ, key.put()) == ERROR_SUCCESS)
    Reg::QueryValue(key.get(), name, &type, reinterpret_cast<uint8_t*>(&value), &size);
  return value;
}

class SecurityLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zone 3 is in order, with current equal to recommended. Zone 2 is custom while medium is
    // recommended.
    SetZone(3, URLTEMPLATE_MEDHIGH, URLTEMPLATE_MEDHIGH);
    SetZone(2, URLTEMPLATE_CUSTOM, URLTEMPLATE_MEDIUM);
    Reg::Key policies;
    ASSERT_EQ(Reg::CreateKey(Reg::LocalMachine(),
                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\TemplatePolicies\\Medium",
                             Reg::KEY_READ | Reg::KEY_WRITE, policies.put()), ERROR_SUCCESS);
    Reg::SetDword(policies.get(), L"1200", 0);
    // These values of the Medium template's policies are what a repair copies into zone 2. The
    // check for 1A00 below shows the copy.
    Reg::SetDword(policies.get(), L"1A00", 0x20000);
  }
  TempSysroot sysroot;
  WorkBench bench{"<checkitems/>"};
};

TEST_F(SecurityLevels, CheckReportsTheCustomTrustedZoneThenAsksThePageToCheck) {
  EXPECT_EQ(RunOn(bench, Variant::Text(L"level"), true), Variant::Bool(false));
  // Zone 3 is reported as slot 0 with level index 4 and in order (1u). Zone 2 is slot 1, custom,
  // so index 0 and not in order. The page is then asked to check item 4.
  EXPECT_EQ(bench.host.Calls(), (Strings{"setlvl(0, 4u, 1u)", "setlvl(1, 0u, 0u)", "do_check(4)"}));
  EXPECT_EQ(ReadZoneDword(2, L"CurrentLevel"), URLTEMPLATE_CUSTOM);  // a check changes nothing
}

TEST_F(SecurityLevels, FixSetsTheRecommendedTemplateAndReportsTheLevelReadBefore) {
  EXPECT_EQ(RunOn(bench, Variant::Text(L"level"), false), Variant::Bool(true));
  // The repair reports the custom level read before it (0u) as in order.
  EXPECT_EQ(bench.host.Calls(), (Strings{"setlvl(0, 4u, 1u)", "setlvl(1, 0u, 1u)", "do_check(4)"}));
  EXPECT_EQ(ReadZoneDword(2, L"CurrentLevel"), URLTEMPLATE_MEDIUM);
  EXPECT_EQ(ReadZoneDword(2, L"1A00"), 0x20000u);
  // The 0xFFFFFFFF sentinel shows that no policy was written into zone 3.
  EXPECT_EQ(ReadZoneDword(3, L"1A00"), 0xFFFFFFFFu);  // the zone in order is left alone
  bench.host.calls.clear();
  EXPECT_EQ(RunOn(bench, Variant::Text(L"level"), true), Variant::Bool(true));
  // A second check now reads zone 2 as medium, index 3, and in order.
  EXPECT_EQ(bench.host.Calls(), (Strings{"setlvl(0, 4u, 1u)", "setlvl(1, 3u, 1u)", "do_check(4)"}));
}

TEST(ZoneLevelTable, TemplatesMapToLevelIndexes) {
  // The six templates map to indexes 0 through 5. Unlisted values fall back to 0, like custom, and
  // index 6 has no template.
  const std::pair<uint32_t, uint32_t> table[] = {
      {URLTEMPLATE_CUSTOM, 0}, {URLTEMPLATE_LOW, 1},     {URLTEMPLATE_MEDLOW, 2}, {URLTEMPLATE_MEDIUM, 3},
      {URLTEMPLATE_MEDHIGH, 4}, {URLTEMPLATE_HIGH, 5}, {0x10100, 0},            {0xFFFFFFFF, 0}};
  for (auto [value, index] : table) EXPECT_EQ(LevelIndexOfTemplate(value), index) << std::hex << value;
  EXPECT_FALSE(TemplateOfLevelIndex(6));
}

// ---- Installable items.

struct ItemCase {
  const char* name;
  int32_t probe;
  int32_t code;
};
class ItemCodes : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemCodes, MapTheItemCheck) {
  WorkBench bench(kConfig);
  // Only item 0 detects by probe. Its check values map to codes 2→0, 1→1, -2→2, -3→3 and -1→2.
  bench.kinds["probe"].checks["a"] = GetParam().probe;
  EXPECT_EQ(RunOn(bench, Variant::Int(0), true), Variant::Int(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemCodes,
                         ::testing::Values(ItemCase{"InOrder", 2, 0}, ItemCase{"Outdated", 1, 1},
                                           ItemCase{"Missing", -2, 2}, ItemCase{"Disabled", -3, 3},
                                           ItemCase{"Refused", -1, 2}),
                         [](const auto& info) { return info.param.name; });

TEST(Items, ADetectEntryOfNoKnownKindIsNotInstalled) {
  WorkBench bench(kConfig);
  // Item c's unknown detect kind gives 2, the same code as a missing item.
  EXPECT_EQ(RunOn(bench, Variant::Int(2), true), Variant::Int(2));
}

TEST(Items, IndexesOutsideTheItemsLeaveTheResultEmpty) {
  WorkBench bench(kConfig);
  // Index 3 is past the three items and -1 is before them. In both cases no kind is checked.
  EXPECT_TRUE(RunOn(bench, Variant::Int(3), false).IsEmpty());
  EXPECT_TRUE(RunOn(bench, Variant::Int(-1), true).IsEmpty());
  EXPECT_TRUE(bench.kinds.log.empty());
}

TEST(Items, ADisabledControlIsEnabledAgainEvenByACheck) {
  WorkBench bench(kConfig);
  // Check -3 leads to a fix and a recheck even though only a check was asked for. The result stays
  // 3 because the test kind never changes.
  bench.kinds["clsid"].checks["{B}"] = -3;
  // The test's kind stays disabled: the code shows the check after the repair.
  EXPECT_EQ(RunOn(bench, Variant::Int(1), true), Variant::Int(3));
  ASSERT_GE(bench.kinds.log.size(), 3u);
  EXPECT_EQ(Strings(bench.kinds.log.begin(), bench.kinds.log.begin() + 3),
            (Strings{"clsid Check {B}", "clsid Fix {B}", "clsid Check {B}"}));
}

TEST(Items, AnEnabledControlIsNotRepaired) {
  WorkBench bench(kConfig);
  EXPECT_EQ(RunOn(bench, Variant::Int(1), true), Variant::Int(0));
  // A passing clsid check triggers no fix. clsid is checked twice before the probe.
  EXPECT_EQ(bench.kinds.log, (Strings{"clsid Check {B}", "clsid Check {B}", "probe Check b"}));
}

TEST(Items, InstallRunsTheInstallerWithTheItemsSlotAsContext) {
  WorkBench bench(kConfig);
  // The probe is missing and its fix returns 2. The probe's check still gives -2, so the install
  // still yields 2.
  bench.kinds["probe"].checks["b"] = -2;
  bench.kinds["probe"].fixes["b"] = 2;
  EXPECT_EQ(RunOn(bench, Variant::Int(1), false), Variant::Int(2));  // the test's probe stays missing
  // The slot holds the index of the item being installed. The installer's "<para>" attribute is
  // the slot's address in decimal.
  EXPECT_EQ(InstallingItemSlot(), 1);
  auto& installer = bench.model.GetItem(1)->installers[0];
  EXPECT_EQ(installer.attributes["<para>"],
            std::to_string(reinterpret_cast<uintptr_t>(&InstallingItemSlot())));
  // The installer runs as a fix of the "install" kind named after its text.
  EXPECT_NE(std::find(bench.kinds.log.begin(), bench.kinds.log.end(), "install Fix setup-b"),
            bench.kinds.log.end());
}

}  // namespace
}  // namespace Vantrel::Testing
