// The work commands reached the way the page reaches them: through the page
// host's loopback bridge (a page client of the test's own), the dispatcher
// and the job thread, with the configuration from a loopback server.
#include <gtest/gtest.h>

#include "bankassist/app/command_table.h"
#include "bankassist/commands/dispatch.h"
#include "bankassist/commands/show_message.h"
#include "bankassist/engine/config/config_retrieval.h"
#include "bankassist/pagehost/cdvdialog.h"
#include "platform/mainloop.h"
#include "platform/registry.h"
#include "tests/commands_work/page_client.h"
#include "tests/commands_work/work_fixture.h"
#include "tests/support/http_server.h"

namespace Vantrel::Testing {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;
// An empty variant in the JSON form the page receives in a callback.
const json kEmpty = {{"vt", 0}};

// This configuration has three items. The first has keyid and flag, the second has no flag, and
// the third has no attributes, so its setItemInfo values arrive as empty strings. It also has one
// "host" entry and the var_url data.
const char* kConfig = R"(<checkitems base="b"><data name="var_url">https://bank.example/v.js</data>
  <config type="host"><entry>h1</entry></config>
  <item name="控件" type="ocx" keyid="k1" flag="1"><detect dtype="probe">a</detect></item>
  <item name="b" type="drv"><detect dtype="probe">b</detect></item>
  <item name="c"/>
</checkitems>)";

// The loader lambda reads configUrl when it is called, not when SetUp runs, so a test may change
// the address before get_config. The page host has no viewer and a fixed blank page, and it
// forwards commands to DispatchCommandWith. It is registered as the process host before the page
// client connects; TearDown undoes these steps in reverse.
class BridgeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy variable could send the loopback requests elsewhere, so it is removed.
    unsetenv("http_proxy");
    Platform::InitMainThread();
    server.ServeBytes("/ocx/download/item.xml", kConfig, 200, "text/xml");
    bench.services.loadConfiguration = [this] {
      return Assistant::LoadConfiguration(agent, bench.model, Text::FromUtf8(configUrl));
    };
    services.table = &table;
    services.work = &bench.services;
    UI::DVDialogCreateInfo info;
    info.resourceModule = [](std::wstring_view, std::wstring_view) -> std::optional<std::string> {
      return std::string("<html><head></head><body></body></html>");
    };
    info.commandHandler = [this](UI::Variant& result, UI::IDVDialog* host, const UI::Variant& command,
                                 const UI::Variant& a1, const UI::Variant& a2, const UI::Variant& a3,
                                 const UI::Variant& a4) -> UI::Variant& {
      return DispatchCommandWith(services, result, host, command, a1, a2, a3, a4);
    };
    host = UI::CDVDialog::Create(info, UI::ViewerChoice{UI::PageViewer::None, L""});
    ASSERT_TRUE(host);
    SetProcessPageHost(host.get());
    page = std::make_unique<PageClient>(host->PageUrl());
    page->Connect();
  }
  void TearDown() override {
    SetProcessPageHost(nullptr);
    page.reset();
    if (host) host->Close();
  }

  // Makes an asynchronous call and waits for its callback. If the callback never runs, the failure
  // is recorded and a null JSON value is returned, so the caller's comparison fails as well.
  json Async(std::vector<json> args) {
    auto value = page->WaitCallback(page->AsyncCall(args));
    EXPECT_TRUE(value) << "the callback did not run";
    return value.value_or(json());
  }

  TempSysroot sysroot;
  LoopbackHttpServer server;
  std::string configUrl = server.Url("/ocx/download/item.xml");
  Network::CWinHttpAgent agent;
  WorkBench bench{"<checkitems/>"};
  CommandTable table = BuildCommandTable();
  CommandServices services;
  std::shared_ptr<UI::CDVDialog> host;
  std::unique_ptr<PageClient> page;
};

// Three items with four setItemInfo calls each make 12 calls: index 3 is the first item's flag and
// index 11 is the third item's flag. get_data answers synchronously through CallC, and an unknown
// name gives empty text.
TEST_F(BridgeCommands, GetConfigSendsTheItemsThenGetDataReadsTheConfiguration) {
  EXPECT_EQ(Async({Text("get_config")}), kEmpty);
  const Strings calls = page->Calls();
  ASSERT_EQ(calls.size(), 12u);
  EXPECT_EQ(calls[0], "setItemInfo(0u, \"name\", \"控件\")");
  EXPECT_EQ(calls[3], "setItemInfo(0u, \"flag\", \"1\")");
  EXPECT_EQ(calls[11], "setItemInfo(2u, \"flag\", \"\")");
  EXPECT_EQ(page->CallC({Text("get_data"), Text("var_url")}), Text("https://bank.example/v.js"));
  EXPECT_EQ(Async({Text("get_data"), Text("missing")}), Text(""));
  EXPECT_EQ(bench.endRuns, 0);
}

// Port 1 on loopback refuses the connection, and with no cache the load fails. The run shows one
// error dialog, ends the run once, and sends no item calls.
TEST_F(BridgeCommands, GetConfigWithoutServerOrCacheShowsTheMessageEndsTheRunAndCallsBack) {
  configUrl = "http://127.0.0.1:1/ocx/download/item.xml";
  EXPECT_EQ(Async({Text("get_config")}), kEmpty);
  const auto dialogs = page->Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["content"], "获取配置失败，请检查您的网络。");
  EXPECT_EQ(dialogs[0]["instruction"], "错误");
  EXPECT_EQ(bench.endRuns, 1);
  EXPECT_TRUE(page->Calls().empty());
}

// Zone 2's CurrentLevel is set to 0 before the check. The call returns false, and the page
// receives one setlvl call for each of the two zones, then do_check(4).
TEST_F(BridgeCommands, LevelCheckReportsBothZonesThenAsksThePageToCheck) {
  Reg::Key key;
  ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(),
                           L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\2",
                           Reg::KEY_READ | Reg::KEY_WRITE, key.put()), ERROR_SUCCESS);
  Reg::SetDword(key.get(), L"CurrentLevel", 0);
  EXPECT_EQ(Async({Text("do_check"), Text("level")}), Bool(false));
  EXPECT_EQ(page->Calls(), (Strings{"setlvl(0, 4u, 1u)", "setlvl(1, 0u, 0u)", "do_check(4)"}));
}

// The host entry's check result of -2 is passed to the page unchanged in sethostinfo. Id 10 is
// do_check, so the id call checks "iecache". An index picks an item, index 3 is past the three
// items, and a Bool argument gives no answer.
TEST_F(BridgeCommands, ChecksFixesAndInstallsByNameAndByIndex) {
  Async({Text("get_config")});
  bench.kinds["host"].checks["h1"] = -2;
  bench.kinds["probe"].checks["b"] = 1;
  EXPECT_EQ(Async({Text("do_check"), Text("host")}), Bool(false));
  EXPECT_EQ(page->Calls().back(), "sethostinfo(0, -2, \"h1\")");
  EXPECT_EQ(Async({Text("do_fix"), Text("host")}), Bool(true));
  EXPECT_EQ(Async({Text("do_fix"), Text("sslcache")}), Bool(true));
  EXPECT_EQ(Async({Int(10), Text("iecache")}), Bool(false));  // the command by its id
  EXPECT_EQ(Async({Text("do_check"), Int(0)}), Int(0));
  EXPECT_EQ(Async({Text("do_install"), Int(1)}), Int(1));
  EXPECT_EQ(Async({Text("do_check"), Int(3)}), kEmpty);  // one past the items
  EXPECT_EQ(Async({Text("do_check"), Bool(true)}), kEmpty);
}

// Index 7 is out of range and gives no answer. check_update with 0 shows one dialog of kind 1,
// while with 1 it shows none.
TEST_F(BridgeCommands, UninstallAndUpdateMessages) {
  Async({Text("get_config")});
  EXPECT_EQ(Async({Text("do_uninstall"), Int(2)}), Bool(false));  // no uninstall attribute
  EXPECT_EQ(Async({Text("do_uninstall"), Int(7)}), kEmpty);
  // No update item: the assistant counts as current.
  EXPECT_EQ(Async({Text("check_update"), Int(1)}), kEmpty);
  EXPECT_TRUE(page->Dialogs().empty());
  EXPECT_EQ(Async({Text("check_update"), Int(0)}), kEmpty);
  ASSERT_EQ(page->Dialogs().size(), 1u);
  EXPECT_EQ(page->Dialogs()[0]["kind"], 1);
}

}  // namespace
}  // namespace Vantrel::Testing
