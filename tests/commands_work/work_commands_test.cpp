// get_config, get_data, check_update and the download progress handler
// below the bridge.
#include <gtest/gtest.h>

#include "bankassist/commands/run_checkfix.h"
#include "bankassist/commands/show_message.h"
#include "bankassist/commands/work_commands.h"
#include "tests/commands_work/work_fixture.h"

namespace Vantrel::Testing {
namespace {

using Strings = std::vector<std::string>;
using UI::Variant;

// Three items show how missing and extra attributes are sent: the first has name, type, keyid and
// flag, the second lacks keyid and flag, and the third lacks type but carries an extra attribute.
// The data element gives GetData a value to find.
const char* kThreeItems = R"(<checkitems><data name="var_url">https://bank.example/v.js</data>
  <item name="网银控件" type="ocx" keyid="k1" flag="1"/>
  <item name="b" type="drv"/>
  <item name="c" keyid="k3" extra="x"/>
</checkitems>)";

// Messages without an owner go to the process's page host: the test's.
class WorkCommands : public ::testing::Test {
 protected:
  // The host is registered for each test and cleared in TearDown, so no later test reaches a host
  // whose bench is gone.
  void SetUp() override { SetProcessPageHost(&bench.host); }
  void TearDown() override { SetProcessPageHost(nullptr); }
  WorkBench bench{kThreeItems};
};

TEST_F(WorkCommands, GetConfigSendsFourAttributesPerItemInOrder) {
  Variant result;
  GetConfigCommand(bench.services, &bench.host, result);
  EXPECT_TRUE(result.IsEmpty());
  // Each item index goes out as an unsigned number, hence "0u", always with the same four
  // attributes in the order name, type, keyid, flag. A missing attribute is sent as empty text,
  // and the third item's extra attribute is not sent.
  EXPECT_EQ(bench.host.Calls(),
            (Strings{"setItemInfo(0u, \"name\", \"网银控件\")", "setItemInfo(0u, \"type\", \"ocx\")",
                     "setItemInfo(0u, \"keyid\", \"k1\")", "setItemInfo(0u, \"flag\", \"1\")",
                     "setItemInfo(1u, \"name\", \"b\")", "setItemInfo(1u, \"type\", \"drv\")",
                     "setItemInfo(1u, \"keyid\", \"\")", "setItemInfo(1u, \"flag\", \"\")",
                     "setItemInfo(2u, \"name\", \"c\")", "setItemInfo(2u, \"type\", \"\")",
                     "setItemInfo(2u, \"keyid\", \"k3\")", "setItemInfo(2u, \"flag\", \"\")"}));
  EXPECT_EQ(bench.endRuns, 0);
}

TEST_F(WorkCommands, GetConfigFailingShowsTheMessageAndEndsTheRun) {
  // The services read this on every load, so setting it after the bench is built still makes the
  // load fail.
  bench.loadResult = E_FAIL;
  Variant result;
  GetConfigCommand(bench.services, &bench.host, result);
  EXPECT_TRUE(result.IsEmpty());
  // No item reaches the page; instead there is one error message and endRun runs once.
  EXPECT_TRUE(bench.host.Calls().empty());
  ASSERT_EQ(bench.host.messages.size(), 1u);
  EXPECT_EQ(bench.host.messages[0].content, L"获取配置失败，请检查您的网络。");
  EXPECT_EQ(bench.host.messages[0].instruction, L"错误");
  EXPECT_EQ(bench.host.messages[0].icon, UI::MessageIcon::Error);
  EXPECT_EQ(bench.endRuns, 1);
}

TEST_F(WorkCommands, GetDataAnswersTheValueOrTheEmptyText) {
  Variant result;
  GetDataCommand(bench.services, result, Variant::Text(L"var_url"));
  EXPECT_EQ(result, Variant::Text(L"https://bank.example/v.js"));
  GetDataCommand(bench.services, result, Variant::Text(L"nosuch"));
  EXPECT_EQ(result, Variant::Text(L""));
  Variant untouched;
  // An argument that is not text leaves the result as it was, here empty, rather than setting
  // empty text.
  GetDataCommand(bench.services, untouched, Variant::Int(1));
  EXPECT_TRUE(untouched.IsEmpty());
}

TEST(QuietFlag, NonZeroValuesAreQuiet) {
  EXPECT_TRUE(IsQuiet(Variant::Int(1)));
  EXPECT_TRUE(IsQuiet(Variant::Bool(true)));
  EXPECT_FALSE(IsQuiet(Variant::Int(0)));
  EXPECT_FALSE(IsQuiet(Variant::Bool(false)));
  EXPECT_FALSE(IsQuiet(Variant()));
  // Only a non-zero number or true counts as quiet; the text "1" and an empty value do not.
  EXPECT_FALSE(IsQuiet(Variant::Text(L"1")));
}

// ---- The assistant's update.

struct UpdateCase {
  const char* name;
  const char* appinfo;     // attributes of the appinfo element
  int32_t current;         // the update's detect check
  int32_t answer;          // the user's answer to any message
  const char* quiet;       // "1", "0" or "" (empty)
  size_t messages;
  UI::MessageIcon icon;
  size_t buttons;
  bool installed;
  int restarts;
  int fronts;              // the window brought forward after the messages
};
class CheckUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(CheckUpdate, AsksInstallsAndRestartsByTheRules) {
  const auto& c = GetParam();
  WorkBench bench(std::string("<checkitems><appinfo ") + c.appinfo +
                  "><detect dtype=\"probe\">self</detect><installer>setup</installer></appinfo></checkitems>");
  // This suite has no fixture SetUp, so the host is set and cleared by hand around the command.
  SetProcessPageHost(&bench.host);
  bench.kinds["probe"].checks["self"] = c.current;
  // The detect's repair answers 2, so an install that runs reports success.
  bench.kinds["probe"].fixes["self"] = 2;
  bench.host.messageAnswer = c.answer;
  const std::string quiet = c.quiet;
  // An empty quiet text must become an empty Variant before std::stoi is reached, since std::stoi
  // throws on empty input.
  CheckUpdateCommand(bench.services, &bench.host,
                     quiet.empty() ? Variant() : Variant::Int(std::stoi(quiet)));
  SetProcessPageHost(nullptr);
  ASSERT_EQ(bench.host.messages.size(), c.messages);
  if (c.messages) {
    EXPECT_EQ(bench.host.messages[0].icon, c.icon);
    ASSERT_EQ(bench.host.messages[0].buttons.size(), c.buttons);
    if (c.buttons) {
      EXPECT_EQ(bench.host.messages[0].buttons[0].id, IDYES);
      EXPECT_EQ(bench.host.messages[0].buttons[1].id, IDNO);
    }
  }
  // The log holds "install Fix setup" only when the install kind repaired the "setup" installer.
  const bool installed = std::find(bench.kinds.log.begin(), bench.kinds.log.end(), "install Fix setup") !=
                         bench.kinds.log.end();
  EXPECT_EQ(installed, c.installed);
  EXPECT_EQ(bench.restarts, c.restarts);
  EXPECT_EQ(bench.host.fronts, c.fronts);
}

// An up-to-date program (check 2) shows one information message unless quiet. A needed mandatory
// update (imperative TRUE) informs without buttons and installs and restarts even when quiet. An
// optional update asks with Yes and No and installs only on IDYES. In each case that shows a
// message, the window is brought forward once.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckUpdate,
    ::testing::Values(
        UpdateCase{"CurrentQuiet", "", 2, 1, "1", 0, UI::MessageIcon::None, 0, false, 0, 0},
        UpdateCase{"CurrentNotQuiet", "", 2, 1, "0", 1, UI::MessageIcon::Information, 0, false, 0, 1},
        UpdateCase{"CurrentEmptyFlag", "", 2, 1, "", 1, UI::MessageIcon::Information, 0, false, 0, 1},
        UpdateCase{"MandatoryWithoutQuestion", "imperative=\"TRUE\"", -2, 1, "1", 1,
                   UI::MessageIcon::Information, 0, true, 1, 1},
        UpdateCase{"OptionalDeclined", "imperative=\"0\"", 1, IDNO, "1", 1, UI::MessageIcon::None, 2, false, 0, 1},
        UpdateCase{"OptionalAccepted", "", -2, IDYES, "1", 1, UI::MessageIcon::None, 2, true, 1, 1}),
    [](const auto& info) { return info.param.name; });

// The detect's repair fails with -2, so the install reports failure and the program is not
// restarted.
TEST(CheckUpdateFailure, AFailedInstallDoesNotRestart) {
  WorkBench bench(R"(<checkitems><appinfo imperative="1"><detect dtype="probe">self</detect></appinfo></checkitems>)");
  bench.kinds["probe"].checks["self"] = -2;
  bench.kinds["probe"].fixes["self"] = -2;
  CheckUpdateCommand(bench.services, &bench.host, Variant::Int(1));
  EXPECT_EQ(bench.restarts, 0);
}

// ---- Download progress.

TEST(DownloadProgress, ReportsCarryTheItemOrMinusOne) {
  WorkBench bench("<checkitems/>");
  // The slot holds the item being installed, and its address travels as the report's context; a
  // zero context reports item -1 instead.
  InstallingItemSlot() = 5;
  Network::DownloadProgress report;
  report.ok = 1;
  report.percent = 40;
  report.context = reinterpret_cast<uintptr_t>(&InstallingItemSlot());
  // Zero lets the download go on, and the item from the context also lands in currentDownloadItem.
  EXPECT_EQ(ReportDownloadProgress(bench.services, &bench.host, report), 0);
  EXPECT_EQ(bench.currentItem, 5);
  report.context = 0;
  report.ok = 0;
  report.percent = 0;
  ReportDownloadProgress(bench.services, &bench.host, report);
  EXPECT_EQ(bench.currentItem, -1);
  // setProgress receives the success flag as a boolean, then the percentage, then the item.
  EXPECT_EQ(bench.host.Calls(), (Strings{"setProgress(true, 40, 5)", "setProgress(false, 0, -1)"}));
}

TEST(DownloadProgress, AFailingPageCallStillLetsTheDownloadGoOn) {
  WorkBench bench("<checkitems/>");
  bench.host.callResult = E_FAIL;
  Network::DownloadProgress report;
  // Even when every page call fails, a default report still returns 0, so a page error does not
  // stop the download.
  EXPECT_EQ(ReportDownloadProgress(bench.services, &bench.host, report), 0);
}

}  // namespace
}  // namespace Vantrel::Testing
