// Security products: the security-center record reading by table, and the
// Linux facts read from a sysroot of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "bankassist/system/security_products.h"
#include "tests/support/sysroot.h"

namespace Vantrel::System::Security {
namespace {

// One productState case for version-2 records: the raw property, the enabled and up-to-date
// results expected from both record readers, and how many messages one reader shows.
struct StateCase {
  const char* name;
  WmiProperty state;
  bool enabled;
  bool upToDate;
  int messages;  // "Undesired type found" boxes shown
};

// Builds an integer-typed property with the value in the integer slot and an empty text slot, in
// the same {type, integer, text} order used for the other properties.
WmiProperty Int(uint16_t vt, int64_t value) { return {vt, value, L""}; }

class ProductStateReading : public testing::TestWithParam<StateCase> {};

TEST_P(ProductStateReading, DecodesVersionTwoRecords) {
  int messages = 0;
  std::wstring lastText, lastTitle;
  // The sink takes the place of the message box: it counts calls and keeps the last text and
  // title, so the test can check what a bad state type shows.
  MessageSink sink = [&](std::wstring_view text, std::wstring_view title) {
    ++messages;
    lastText = text;
    lastTitle = title;
  };
  CEasyWMIObject object({{L"DisplayName", {kVtBstr, 0, L"Guard"}},
                         {L"CompanyName", {kVtBstr, 0, L"Maker"}},
                         {L"productState", GetParam().state}},
                        sink);
  // Version 2 takes the display name and derives enabled and up-to-date from productState alone.
  AntiVirusProductInfo antivirus = AntiVirusProductFromObject(object, 2);
  EXPECT_EQ(antivirus.enabled, GetParam().enabled);
  EXPECT_EQ(antivirus.upToDate, GetParam().upToDate);
  EXPECT_EQ(antivirus.name, L"Guard");
  EXPECT_EQ(antivirus.company, L"");  // version 2 keeps no company
  FirewallProductInfo firewall = FirewallProductFromObject(object, 2);
  EXPECT_EQ(firewall.enabled, GetParam().enabled);
  EXPECT_EQ(firewall.version, L"");
  EXPECT_EQ(messages, 2 * GetParam().messages);  // once per record read
  if (GetParam().messages) {
    EXPECT_EQ(lastText, L"Undesired type found");
    EXPECT_EQ(lastTitle, L"Error type");
  }
}

// Integer types of two, four and eight bytes all give a state. A two-byte value with its top bit
// set is widened with its sign, and that case expects on but outdated. A string or empty type is
// read as state 0, which the cases expect as off and current, and shows one message per read.
INSTANTIATE_TEST_SUITE_P(
    States, ProductStateReading,
    testing::Values(StateCase{"OnAndCurrent", Int(kVtI4, 0x61000), true, true, 0},
                    StateCase{"OffAndOutdated", Int(kVtI4, 0x60010), false, false, 0},
                    StateCase{"UnsignedFourBytes", Int(kVtUi4, 0x41000), true, true, 0},
                    StateCase{"EightBytes", Int(kVtI8, 0x1000000061100), true, true, 0},
                    StateCase{"ShortSignExtended", Int(kVtI2, 0xF010), true, false, 0},
                    StateCase{"StringTypedCountsAsZero", WmiProperty{kVtBstr, 0, L"397312"},
                              false, true, 1},
                    StateCase{"EmptyTypedCountsAsZero", WmiProperty{}, false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 1 reads the named properties instead of productState and keeps company and version. A -1
// typed as a four-byte integer is not taken as true.
TEST(ProductRecords, VersionOneReadsNamedProperties) {
  CEasyWMIObject object({{L"DisplayName", {kVtBstr, 0, L"Guard"}},
                         {L"CompanyName", {kVtBstr, 0, L"Maker"}},
                         {L"VersionNumber", {kVtBstr, 0, L"9.1"}},
                         {L"Enabled", {kVtBool, -1, L""}},
                         {L"onAccessScanningEnabled", {kVtBool, -1, L""}},
                         {L"productUptoDate", {kVtI4, -1, L""}}});  // not a boolean: false
  FirewallProductInfo firewall = FirewallProductFromObject(object, 1);
  EXPECT_TRUE(firewall.enabled);
  EXPECT_EQ(firewall.company, L"Maker");
  EXPECT_EQ(firewall.version, L"9.1");
  AntiVirusProductInfo antivirus = AntiVirusProductFromObject(object, 1);
  EXPECT_TRUE(antivirus.enabled);
  EXPECT_FALSE(antivirus.upToDate);
  EXPECT_EQ(antivirus.name, L"Guard");
  EXPECT_EQ(antivirus.company, L"Maker");

  int messages = 0;
  // An object with no properties: GetProductState gives 0 without a message, and a record read
  // from it has no name and is not enabled.
  CEasyWMIObject missing({}, [&](auto, auto) { ++messages; });
  EXPECT_EQ(missing.GetProductState(), 0);
  EXPECT_EQ(messages, 0);  // a missing state is no surprise
  FirewallProductInfo empty = FirewallProductFromObject(missing, 1);
  EXPECT_FALSE(empty.enabled);
  EXPECT_EQ(empty.name, L"");
}

// ---- The Linux facts ----

class LinuxFacts : public testing::Test {
 protected:
  // Writes a script into the sysroot and replaces its permissions with owner read, write and
  // execute, so the code under test can run it as the installed tool.
  void WriteTool(const std::string& relative, const std::string& script) {
    root.WriteFile(relative, script);
    std::filesystem::permissions(root / relative, std::filesystem::perms::owner_all);
  }
  // A ClamAV database header built `age` ago.
  void WriteDatabase(const std::string& name, std::chrono::seconds age) {
    // The build time goes in the header's last colon-separated field as seconds since the epoch.
    // The fields before it are the same for every database, so the freshness results rest on that
    // one field.
    auto built = std::chrono::system_clock::now() - age;
    long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(built.time_since_epoch()).count();
    std::string header = "ClamAV-VDB:16 Dec 2026 07-58 +0000:27490:2070000:90:"
                         "0123456789abcdef0123456789abcdef:X:builder:" + std::to_string(seconds);
    header.resize(512, ' ');
    root.WriteFile("var/lib/clamav/" + name, header + "compressed signatures");
  }
  Testing::TempSysroot root;
};

TEST_F(LinuxFacts, NothingInstalledMeansNoProductsAndNoFirewallAnswer) {
  // Each vector starts with one default entry, so empty() afterwards shows the query cleared it
  // rather than leaving it alone.
  std::vector<FirewallProductInfo> firewalls{{}};
  std::vector<AntiVirusProductInfo> antivirus{{}};
  EXPECT_EQ(QueryFirewallProducts(&firewalls), S_FALSE);
  EXPECT_TRUE(firewalls.empty());
  EXPECT_EQ(QueryAntiVirusProducts(&antivirus), S_FALSE);
  EXPECT_TRUE(antivirus.empty());
  bool enabled = true;
  // With no packet-filter tool installed, the firewall query fails instead of answering off.
  EXPECT_TRUE(Failed(IsWindowsFirewallOn(&enabled)));
  EXPECT_TRUE(enabled);  // untouched on failure
  EXPECT_FALSE(IsAutoUpdateOn());
}

struct RulesetCase {
  const char* name;
  const char* listing;
  bool filters;
};

class PacketFilter : public LinuxFacts, public testing::WithParamInterface<RulesetCase> {};

TEST_P(PacketFilter, InputChainThatDropsOrHoldsRulesCountsAsOn) {
  // The script answers only the exact arguments -j list ruleset and exits 2 on anything else. It
  // prints the case's JSON through a quoted here-document, so nothing in it is expanded.
  WriteTool("usr/sbin/nft", std::string("#!/bin/sh\n[ \"$*\" = \"-j list ruleset\" ] || exit 2\n"
                                        "cat <<'END'\n") + GetParam().listing + "\nEND\n");
  // The value starts as the opposite of the expected answer, so a pass shows it was written.
  bool enabled = !GetParam().filters;
  ASSERT_EQ(IsWindowsFirewallOn(&enabled), S_OK);
  EXPECT_EQ(enabled, GetParam().filters);
}

// An input-hook chain counts as filtering when its policy is drop or when a rule names it as its
// chain, as with INPUT. Rules only on an output chain, or a listing with nothing but metainfo,
// count as off.
INSTANTIATE_TEST_SUITE_P(
    Rulesets, PacketFilter,
    testing::Values(
        RulesetCase{"Empty", R"({"nftables":[{"metainfo":{"version":"1.0.6"}}]})", false},
        RulesetCase{"DropPolicy",
                    R"({"nftables":[{"chain":{"family":"inet","table":"filter","name":"input",
                        "type":"filter","hook":"input","prio":0,"policy":"drop"}}]})",
                    true},
        RulesetCase{"AcceptPolicyWithRule",
                    R"({"nftables":[{"chain":{"family":"ip","table":"filter","name":"INPUT",
                        "type":"filter","hook":"input","policy":"accept"}},
                        {"rule":{"family":"ip","table":"filter","chain":"INPUT","expr":[]}}]})",
                    true},
        RulesetCase{"RulesOnlyOnOutput",
                    R"({"nftables":[{"chain":{"family":"ip","table":"filter","name":"INPUT",
                        "type":"filter","hook":"input","policy":"accept"}},
                        {"chain":{"family":"ip","table":"filter","name":"OUTPUT",
                        "type":"filter","hook":"output","policy":"accept"}},
                        {"rule":{"family":"ip","table":"filter","chain":"OUTPUT","expr":[]}}]})",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinuxFacts, UnreadablePacketFilterFails) {
  WriteTool("usr/sbin/nft", "#!/bin/sh\necho 'Operation not permitted' >&2\nexit 1\n");
  bool enabled = false;
  // A tool that exits 1 gives E_FAIL; output that isn't JSON gives some failure code, not
  // necessarily E_FAIL.
  EXPECT_EQ(IsWindowsFirewallOn(&enabled), E_FAIL);
  WriteTool("usr/sbin/nft", "#!/bin/sh\necho 'not json'\n");
  EXPECT_TRUE(Failed(IsWindowsFirewallOn(&enabled)));
}

TEST_F(LinuxFacts, FirewallFrontEndsReportWhetherTheyAreOn) {
  // ufw counts as on from ENABLED=yes in its config, with comment lines skipped, and it comes
  // first in the list. firewalld is listed once its program exists, but is on only with a unit
  // link under multi-user.target.wants.
  root.WriteFile("etc/ufw/ufw.conf", "# comment\nENABLED=yes\nLOGLEVEL=low\n");
  WriteTool("usr/sbin/firewalld", "#!/bin/sh\n");
  std::vector<FirewallProductInfo> products;
  ASSERT_EQ(QueryFirewallProducts(&products), S_OK);
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].name, L"ufw");
  EXPECT_TRUE(products[0].enabled);
  EXPECT_EQ(products[1].name, L"firewalld");
  EXPECT_FALSE(products[1].enabled);

  root.WriteFile("etc/ufw/ufw.conf", "ENABLED=no\n");
  root.WriteFile("etc/systemd/system/multi-user.target.wants/firewalld.service", "");
  // The same vector is filled again, and the checks on its first two entries pass only if the
  // query replaces its contents rather than appending.
  ASSERT_EQ(QueryFirewallProducts(&products), S_OK);
  EXPECT_FALSE(products[0].enabled);
  EXPECT_TRUE(products[1].enabled);
}

struct AntiVirusCase {
  const char* name;
  std::chrono::hours dailyAge;
  bool daemonRunning;
  bool enabled;
  bool upToDate;
};

class AntiVirusFacts : public LinuxFacts, public testing::WithParamInterface<AntiVirusCase> {};

TEST_P(AntiVirusFacts, SignaturesAWeekOldAtMostAreCurrent) {
  // main.cvd is kept 300 days old, so up-to-date follows daily.cld alone, while the file
  // run/clamav/clamd.ctl decides enabled.
  WriteDatabase("main.cvd", std::chrono::hours(24 * 300));
  WriteDatabase("daily.cld", GetParam().dailyAge);
  if (GetParam().daemonRunning) root.WriteFile("run/clamav/clamd.ctl", "");
  std::vector<AntiVirusProductInfo> products;
  ASSERT_EQ(QueryAntiVirusProducts(&products), S_OK);
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].name, L"ClamAV");
  EXPECT_EQ(products[0].enabled, GetParam().enabled);
  EXPECT_EQ(products[0].upToDate, GetParam().upToDate);
}

// Five hours old is current and eight days is not, against the one-week limit the test names;
// enabled and up-to-date change independently.
INSTANTIATE_TEST_SUITE_P(
    Databases, AntiVirusFacts,
    testing::Values(AntiVirusCase{"FreshAndRunning", std::chrono::hours(5), true, true, true},
                    AntiVirusCase{"FreshButStopped", std::chrono::hours(5), false, false, true},
                    AntiVirusCase{"EightDaysOld", std::chrono::hours(24 * 8), true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinuxFacts, DatabaseWithoutAReadableHeaderIsNotCurrent) {
  // A daily database with an unreadable header still lists ClamAV, but does not count as current.
  root.WriteFile("var/lib/clamav/daily.cvd", "garbage");
  std::vector<AntiVirusProductInfo> products;
  ASSERT_EQ(QueryAntiVirusProducts(&products), S_OK);
  ASSERT_EQ(products.size(), 1u);
  EXPECT_FALSE(products[0].upToDate);
}

struct UpdateCase {
  const char* name;
  bool toolInstalled;
  std::vector<std::pair<const char*, const char*>> fragments;
  bool on;
};

class AutomaticUpdates : public LinuxFacts, public testing::WithParamInterface<UpdateCase> {};

// Automatic updates need the unattended-upgrade program and an Unattended-Upgrade value of "1" as
// last read across the apt.conf.d files in name order. Keys match without regard to case, and //
// comment lines are skipped.
TEST_P(AutomaticUpdates, FollowTheLastPeriodicSetting) {
  if (GetParam().toolInstalled) WriteTool("usr/bin/unattended-upgrade", "#!/bin/sh\n");
  for (const auto& [file, text] : GetParam().fragments)
    root.WriteFile(std::string("etc/apt/apt.conf.d/") + file, text);
  EXPECT_EQ(IsAutoUpdateOn(), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AutomaticUpdates,
    testing::Values(
        UpdateCase{"On", true, {{"20auto-upgrades",
                                 "APT::Periodic::Update-Package-Lists \"1\";\n"
                                 "APT::Periodic::Unattended-Upgrade \"1\";\n"}}, true},
        UpdateCase{"Off", true, {{"20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"0\";\n"}},
                   false},
        UpdateCase{"LaterFileWins", true,
                   {{"20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"1\";\n"},
                    {"99local", "// switched off here\napt::periodic::unattended-upgrade \"0\";\n"}},
                   false},
        UpdateCase{"CommentedOut", true,
                   {{"20auto-upgrades", "// APT::Periodic::Unattended-Upgrade \"1\";\n"}}, false},
        UpdateCase{"SettingWithoutTheTool", false,
                   {{"20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"1\";\n"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantrel::System::Security
