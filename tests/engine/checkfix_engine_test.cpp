// The check-fix drivers and engine operations over kinds of the tests' own,
// which answer from a script and log every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "bankassist/engine/checkfix/checkfix_engine.h"

namespace Vantrel::Assistant {
namespace {

using namespace CheckFixCode;

// A kind whose Check and Fix answer from per-text tables (2 when absent) and
// whose begin/end operations answer fixed codes.
class ScriptedKind : public ICheckFix {
 public:
  int32_t BeginCheck() override { return Log("BeginCheck", beginCheck); }
  int32_t Check(const ConfigEntry& entry) override {
    return Log("Check " + entry.text, Answer(checks, entry.text));
  }
  int32_t EndCheck() override { return Log("EndCheck", endCheck); }
  int32_t BeginFix() override { return Log("BeginFix", beginFix); }
  int32_t Fix(const ConfigEntry& entry) override {
    // Kept so a test can read what the engine added to an entry before repairing it, such as the
    // "<para>" context.
    fixedAttributes.push_back(entry.attributes);
    return Log("Fix " + entry.text, Answer(fixes, entry.text));
  }
  int32_t EndFix() override { return Log("EndFix", endFix); }

  // Every begin and end answer starts as Satisfied (2), so a test changes only the step it is
  // about.
  int32_t beginCheck = Satisfied, endCheck = Satisfied, beginFix = Satisfied, endFix = Satisfied;
  std::map<std::string, int32_t> checks, fixes;
  std::vector<std::string> calls;
  std::vector<AttributeMap> fixedAttributes;

 private:
  static int32_t Answer(const std::map<std::string, int32_t>& table, const std::string& text) {
    auto found = table.find(text);
    return found == table.end() ? Satisfied : found->second;
  }
  int32_t Log(std::string call, int32_t code) {
    calls.push_back(std::move(call));
    return code;
  }
};

ConfigEntry Entry(std::string text, std::string dtype = "") {
  ConfigEntry entry;
  entry.text = std::move(text);
  // dtype is added only when given, so Entry("a") has no attributes at all.
  if (!dtype.empty()) entry.attributes["dtype"] = std::move(dtype);
  return entry;
}

std::vector<ConfigEntry> Entries(std::initializer_list<const char*> texts) {
  std::vector<ConfigEntry> entries;
  for (const char* text : texts) entries.push_back(Entry(text));
  return entries;
}

std::vector<int32_t> Statuses(const std::vector<ConfigEntry>& entries) {
  std::vector<int32_t> statuses;
  for (const ConfigEntry& entry : entries) statuses.push_back(entry.status);
  return statuses;
}

// ---- CheckEntries, by table --------------------------------------------

struct CheckEntriesCase {
  const char* name;
  int32_t beginCheck;
  int32_t endCheck;
  std::map<std::string, int32_t> checks;  // a, b, c
  bool stopOnError;
  int32_t expected;
  std::vector<int32_t> statuses;
  bool endCheckCalled;
};

class CheckEntriesTest : public testing::TestWithParam<CheckEntriesCase> {};

TEST_P(CheckEntriesTest, ReturnsCodeAndStoresStatuses) {
  const CheckEntriesCase& c = GetParam();
  ScriptedKind kind;
  kind.beginCheck = c.beginCheck;
  kind.endCheck = c.endCheck;
  kind.checks = c.checks;
  std::vector<ConfigEntry> entries = Entries({"a", "b", "c"});
  // The 7 shows which statuses the driver resets: a refused BeginCheck leaves all three at 7,
  // while a check that starts sets unreached entries to 0.
  for (ConfigEntry& entry : entries) entry.status = 7;  // left from an earlier run

  EXPECT_EQ(CheckEntries(kind, entries, c.stopOnError), c.expected);
  EXPECT_EQ(Statuses(entries), c.statuses);
  bool endCalled = std::find(kind.calls.begin(), kind.calls.end(), "EndCheck") != kind.calls.end();
  EXPECT_EQ(endCalled, c.endCheckCalled);
}

// With a at -2 and b at -3, stopping returns -2, leaves b and c at 0 and skips EndCheck. Going on
// also checks c (2) and returns the last error, -3, still without EndCheck. An EndCheck code other
// than 2 replaces the result, so -1 wins over an outdated 1. An EndCheck of 2 keeps the outdated
// 1.
INSTANTIATE_TEST_SUITE_P(
    Drivers, CheckEntriesTest,
    testing::Values(
        CheckEntriesCase{"AllSatisfied", 2, 2, {}, true, 2, {2, 2, 2}, true},
        CheckEntriesCase{"OneOutdated", 2, 2, {{"b", 1}}, true, 1, {2, 1, 2}, true},
        CheckEntriesCase{"BeginCheckRefuses", -2, 2, {}, true, -2, {7, 7, 7}, false},
        CheckEntriesCase{"StopAtFirstError", 2, 2, {{"a", -2}, {"b", -3}}, true, -2, {-2, 0, 0}, false},
        CheckEntriesCase{"GoOnReturnsLastError", 2, 2, {{"a", -2}, {"b", -3}}, false, -3, {-2, -3, 2}, false},
        CheckEntriesCase{"EndCheckCodeWins", 2, -1, {{"a", 1}}, false, -1, {1, 2, 2}, true},
        CheckEntriesCase{"EndCheckOutdatedKept", 2, 2, {{"c", 1}}, false, 1, {2, 2, 1}, true}),
    [](const testing::TestParamInfo<CheckEntriesCase>& info) { return info.param.name; });

TEST(CheckEntries, EmptyListIsSatisfiedOrBeginCheckCode) {
  ScriptedKind kind;
  std::vector<ConfigEntry> none;
  // With no entries, the result is 2 by default and BeginCheck's own code when it refuses.
  EXPECT_EQ(CheckEntries(kind, none, true), Satisfied);
  kind.beginCheck = -1;
  EXPECT_EQ(CheckEntries(kind, none, true), -1);
}

// ---- FixEntries -----------------------------------------------------------

TEST(FixEntries, AfterAllSatisfiedCallsOnlyBeginAndEnd) {
  ScriptedKind kind;
  std::vector<ConfigEntry> entries = Entries({"a", "b"});
  ASSERT_EQ(CheckEntries(kind, entries, false), Satisfied);
  // The check's calls are cleared so that only the repair's calls are compared.
  kind.calls.clear();
  EXPECT_EQ(FixEntries(kind, entries), Satisfied);
  EXPECT_EQ(kind.calls, (std::vector<std::string>{"BeginFix", "EndFix"}));
}

TEST(FixEntries, RepairsOnlyFailedEntriesAndStopsAtFirstFailedRepair) {
  ScriptedKind kind;
  kind.checks = {{"a", -2}, {"b", 2}, {"c", 1}, {"d", -2}};
  kind.fixes = {{"c", -2}};
  std::vector<ConfigEntry> entries = Entries({"a", "b", "c", "d"});
  // After checking, a is -2, b is 2, c is 1 and d is -2. The repair skips b, fixes a (answering 2)
  // and stops at c's -2, so d keeps its check status and EndFix never runs. Each Fix answer
  // replaces that entry's status.
  CheckEntries(kind, entries, false);
  kind.calls.clear();

  EXPECT_EQ(FixEntries(kind, entries), -2);
  EXPECT_EQ(kind.calls, (std::vector<std::string>{"BeginFix", "Fix a", "Fix c"}));
  EXPECT_EQ(Statuses(entries), (std::vector<int32_t>{2, 2, -2, -2}));
}

TEST(FixEntries, BeginFixRefusalRepairsNothing) {
  ScriptedKind kind;
  kind.beginFix = -1;
  std::vector<ConfigEntry> entries = Entries({"a"});
  EXPECT_EQ(FixEntries(kind, entries), -1);
  // A refused BeginFix returns its code at once, with no Fix and no EndFix.
  EXPECT_EQ(kind.calls, (std::vector<std::string>{"BeginFix"}));
}

TEST(FixEntries, EndFixCodeIsTheResult) {
  ScriptedKind kind;
  kind.endFix = -2;
  std::vector<ConfigEntry> entries = Entries({"a"});
  // EndFix's code, -2 here, is what FixEntries returns.
  EXPECT_EQ(FixEntries(kind, entries), -2);
}

// ---- Engine operations over a factory of test kinds -----------------------

ScriptedKind* gHost = nullptr;
ScriptedKind* gFile = nullptr;
ScriptedKind* gInstall = nullptr;
// Counts the kinds built; the slots hold the latest object made for each type.
int gMade = 0;

// Each instantiation writes the kind it builds into its slot, so a test can reach an object the
// factory owns.
template <ScriptedKind** Slot>
std::unique_ptr<ICheckFix> Make() {
  ++gMade;
  auto kind = std::make_unique<ScriptedKind>();
  *Slot = kind.get();
  return kind;
}

const CheckFixKindRow kRows[] = {
    {"host", &Make<&gHost>}, {"file", &Make<&gFile>}, {"install", &Make<&gInstall>}};

class EngineTest : public testing::Test {
 protected:
  // This reset works because the factory builds its kinds on the first Find after SetUp, not in
  // the fixture's constructor.
  void SetUp() override {
    gMade = 0;
    gHost = gFile = gInstall = nullptr;
  }
  CheckFixFactory factory{kRows};
  CheckFixEngine engine{factory};

  // Find also builds the kinds on first use, and the cast holds because every row in kRows makes a
  // ScriptedKind.
  ScriptedKind& Kind(const char* name) {
    return *static_cast<ScriptedKind*>(factory.Find(name));
  }
};

TEST_F(EngineTest, FactoryBuildsOnceOnFirstLookupAndMatchesExactly) {
  EXPECT_EQ(gMade, 0);
  ICheckFix* host = factory.Find("host");
  // One lookup builds every row's kind, 3 here, and later lookups reuse them. Names must match
  // exactly, case included.
  EXPECT_EQ(gMade, 3);
  EXPECT_EQ(factory.Find("host"), host);
  EXPECT_EQ(factory.Find("Host"), nullptr);
  EXPECT_EQ(factory.Find("registry"), nullptr);
  EXPECT_EQ(gMade, 3);
}

TEST_F(EngineTest, GroupWithoutKindChecksAndFixesAsZero) {
  ConfigGroup group{"nosuchkind", Entries({"a"})};
  // A type with no kind yields NoKind from both check and repair, and the entry's status stays at
  // 0.
  EXPECT_EQ(engine.CheckGroup(group, true), NoKind);
  EXPECT_EQ(engine.FixGroup(group), NoKind);
  EXPECT_EQ(group.entries[0].status, 0);
}

TEST_F(EngineTest, GroupCheckThenFixRepairsWhatFailed) {
  ConfigGroup group{"host", Entries({"a", "b"})};
  Kind("host").checks = {{"b", -2}};
  // Going on past errors, the group's result is b's -2. The repair then calls Fix only for b, the
  // one entry whose status is not 2.
  EXPECT_EQ(engine.CheckGroup(group, false), -2);
  Kind("host").calls.clear();
  EXPECT_EQ(engine.FixGroup(group), Satisfied);
  EXPECT_EQ(Kind("host").calls, (std::vector<std::string>{"BeginFix", "Fix b", "EndFix"}));
}

struct CheckItemCase {
  const char* name;
  std::vector<ConfigEntry> detects;
  std::map<std::string, int32_t> fileChecks;
  int32_t fileEndCheck;
  bool stopOnError;
  int32_t expected;
};

class CheckItemTest : public EngineTest, public testing::WithParamInterface<CheckItemCase> {};

TEST_P(CheckItemTest, CombinesDetectEntries) {
  const CheckItemCase& c = GetParam();
  Kind("file").checks = c.fileChecks;
  Kind("file").endCheck = c.fileEndCheck;
  ConfigItem item;
  item.detects = c.detects;
  EXPECT_EQ(engine.CheckItem(item, c.stopOnError), c.expected);
}

// A failure outranks an outdated result even when the outdated entry comes later (-2 over 1). A
// dtype with no kind gives -5, but it is reached after an earlier error only when checking goes
// on. The file kind's EndCheck code, -2 or 1, replaces a Satisfied result. No detect entries at
// all counts as 2.
INSTANTIATE_TEST_SUITE_P(
    Engine, CheckItemTest,
    testing::Values(
        CheckItemCase{"NoDetectEntries", {}, {}, 2, true, 2},
        CheckItemCase{"AllSatisfied", {Entry("a", "file"), Entry("b", "host")}, {}, 2, true, 2},
        CheckItemCase{"Outdated", {Entry("a", "file"), Entry("b", "host")}, {{"a", 1}}, 2, true, 1},
        CheckItemCase{"UnknownKind", {Entry("a", "file"), Entry("b", "nokind")}, {}, 2, true, -5},
        CheckItemCase{"KindNamesAreExact", {Entry("a", "FILE")}, {}, 2, true, -5},
        CheckItemCase{"FailureBeforeOutdated", {Entry("a", "file"), Entry("b", "file")},
                      {{"a", -2}, {"b", 1}}, 2, false, -2},
        CheckItemCase{"StopOnErrorSkipsUnknownKindLater",
                      {Entry("a", "file"), Entry("b", "nokind")}, {{"a", -2}}, 2, true, -2},
        CheckItemCase{"GoOnReachesUnknownKind", {Entry("a", "file"), Entry("b", "nokind")},
                      {{"a", -2}}, 2, false, -5},
        CheckItemCase{"EndCheckFailure", {Entry("a", "file")}, {}, -2, true, -2},
        CheckItemCase{"EndCheckOutdated", {Entry("a", "file")}, {}, 1, true, 1}),
    [](const testing::TestParamInfo<CheckItemCase>& info) { return info.param.name; });

TEST_F(EngineTest, CheckItemStoresEachDetectStatus) {
  Kind("file").checks = {{"b", -2}};
  ConfigItem item;
  item.detects = {Entry("a", "file"), Entry("b", "file"), Entry("c", "file")};
  for (ConfigEntry& entry : item.detects) entry.status = 9;
  EXPECT_EQ(engine.CheckItem(item, true), -2);
  // Unlike a group's entries, unreached detect entries are not reset: c keeps its 9 because
  // checking stopped at b.
  EXPECT_EQ(Statuses(item.detects), (std::vector<int32_t>{2, -2, 9}));
}

TEST_F(EngineTest, InstallRunsInstallersUntilOneSucceedsWithTheContext) {
  ScriptedKind& install = Kind("install");
  // first.exe fails its check and is skipped without a repair. second.exe passes, is repaired with
  // 2, and third.exe is never touched.
  install.checks = {{"first.exe", -2}};
  install.fixes = {{"second.exe", 2}};
  ConfigItem item;
  item.installers = {Entry("first.exe"), Entry("second.exe"), Entry("third.exe")};
  item.detects = {Entry("a", "file")};

  EXPECT_EQ(engine.InstallItem(uintptr_t{4000000000u}, item), Satisfied);
  EXPECT_EQ(install.calls,
            (std::vector<std::string>{"Check first.exe", "Check second.exe", "Fix second.exe"}));
  ASSERT_EQ(install.fixedAttributes.size(), 1u);
  // The context reaches Fix as the installer's "<para>" attribute in decimal. 4000000000 is above
  // INT32_MAX (2147483647) and still comes out unsigned.
  EXPECT_EQ(install.fixedAttributes[0].at("<para>"), "4000000000");
}

TEST_F(EngineTest, InstallOutcomeFollowsDetectEntriesNotInstallers) {
  // The installer fails with -2, yet the result comes from the detect entries, each checked and,
  // if not satisfied, repaired on its own.
  Kind("install").fixes = {{"setup.exe", -2}};
  ScriptedKind& file = Kind("file");
  file.checks = {{"b", 1}};
  ConfigItem item;
  item.installers = {Entry("setup.exe")};
  item.detects = {Entry("a", "file"), Entry("skip", "nokind"), Entry("b", "file")};

  EXPECT_EQ(engine.InstallItem(0, item), Satisfied);
  // Each detect entry gets its own BeginCheck and EndCheck. a is satisfied, so nothing repairs it;
  // the nokind entry is skipped without an error; and b, outdated at 1, is repaired to 2.
  EXPECT_EQ(file.calls, (std::vector<std::string>{"BeginCheck", "Check a", "EndCheck", "BeginCheck",
                                                  "Check b", "EndCheck", "BeginFix", "Fix b",
                                                  "EndFix"}));
  EXPECT_EQ(item.detects[2].status, Satisfied);
}

TEST_F(EngineTest, InstallReturnsTheFirstFailedRepair) {
  ScriptedKind& file = Kind("file");
  file.checks = {{"a", -2}, {"b", -2}};
  file.fixes = {{"a", -1}};
  ConfigItem item;
  item.detects = {Entry("a", "file"), Entry("b", "file")};
  EXPECT_EQ(engine.InstallItem(0, item), -1);
  EXPECT_EQ(item.detects[0].status, -1);
  // b keeps status 0 because the install stops after a's repair answers -1, before b is checked.
  EXPECT_EQ(item.detects[1].status, 0);
}

TEST_F(EngineTest, InstallRepairWithSatisfiedStatusSkipsFixButRunsBeginAndEnd) {
  ScriptedKind& file = Kind("file");
  file.endCheck = -2;  // the check itself passed; only its end failed
  ConfigItem item;
  item.detects = {Entry("a", "file")};
  // The failing EndCheck makes the check unsatisfied, so BeginFix and EndFix run, but Fix is
  // skipped because a's own status is 2.
  EXPECT_EQ(engine.InstallItem(0, item), Satisfied);
  EXPECT_EQ(file.calls, (std::vector<std::string>{"BeginCheck", "Check a", "EndCheck", "BeginFix",
                                                  "EndFix"}));
}

struct UpdateCase {
  const char* name;
  const char* imperative;  // null: attribute absent
  int32_t detectCheck;
  bool needed;
  bool mandatory;
};

class CheckUpdateTest : public EngineTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(CheckUpdateTest, DecidesNeedAndMandatory) {
  const UpdateCase& c = GetParam();
  Kind("file").checks = {{"bankassist", c.detectCheck}};
  ConfigItem appInfo;
  appInfo.detects = {Entry("bankassist", "file")};
  if (c.imperative) appInfo.attributes["imperative"] = c.imperative;
  // Starting from the opposite of the expected value proves that CheckUpdate writes the flag, even
  // when no update is needed.
  bool mandatory = !c.mandatory;
  EXPECT_EQ(engine.CheckUpdate(appInfo, &mandatory), c.needed);
  EXPECT_EQ(mandatory, c.mandatory);
  // A null flag pointer is allowed and gives the same answer.
  EXPECT_EQ(engine.CheckUpdate(appInfo, nullptr), c.needed);
}

// Any detect result other than 2 means an update is needed, -2 included. imperative counts as
// mandatory for "true", "TRUE" or "1", and not for "yes" or a missing attribute.
INSTANTIATE_TEST_SUITE_P(
    Engine, CheckUpdateTest,
    testing::Values(UpdateCase{"CurrentVersion", "true", 2, false, true},
                    UpdateCase{"OutdatedMandatoryInCapitals", "TRUE", 1, true, true},
                    UpdateCase{"OutdatedMandatoryOne", "1", 1, true, true},
                    UpdateCase{"OtherWordIsOptional", "yes", 1, true, false},
                    UpdateCase{"MissingAttributeIsOptional", nullptr, -2, true, false}),
    [](const testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

TEST_F(EngineTest, AppInfoWithoutDetectEntriesNeverAsksForUpdate) {
  ConfigItem appInfo;
  appInfo.attributes["imperative"] = "true";
  // With no detect entries the item checks as satisfied, so no update is asked for even when
  // imperative is true.
  EXPECT_FALSE(engine.CheckUpdate(appInfo, nullptr));
}

TEST(GlobalEngine, UnknownTypeOfTheProgramsKindsChecksAsZero) {
  ConfigGroup group{"no-such-kind", Entries({"a"})};
  // The free functions use the program's own kinds and answer an unknown type as the engine does.
  EXPECT_EQ(CheckGroup(group, true), NoKind);
  EXPECT_EQ(FixGroup(group), NoKind);
  EXPECT_EQ(FindCheckFix("no-such-kind"), nullptr);
}

}  // namespace
}  // namespace Vantrel::Assistant
