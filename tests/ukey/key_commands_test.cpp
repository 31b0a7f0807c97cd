// The key commands: what the page gets back and which page calls it sees,
// with a sysfs tree and substitute token modules of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "bankassist/commands/key_commands.h"
#include "tests/ukey/token_sysroot.h"

namespace Vantrel {
namespace {

using UI::Variant;

// A page host that records the page calls and answers them with `answer`.
class RecordingHost : public UI::IDVDialog {
 public:
  // One page call as CallScript received it.
  struct Call {
    std::wstring name;
    std::vector<Variant> arguments;  // in the page's order
  };
  Platform::Window* GetHwnd() override { return nullptr; }
  HRESULT SetSize(int32_t, int32_t) override { return S_OK; }
  HRESULT CallScript(std::wstring_view name, const Variant* args, uint32_t count,
                     Variant* result) override {
    Call call{std::wstring(name), {}};
    // The args array arrives last-first, so it is walked backwards: with count 2 and args {b, a},
    // arguments becomes {a, b}.
    for (uint32_t i = count; i > 0; --i) call.arguments.push_back(args[i - 1]);
    calls.push_back(call);
    *result = Variant();
    // The page's result is always left empty; the HRESULT is whatever the test put in answer, so
    // failing page calls can be simulated.
    return answer;
  }
  // The other page operations answer E_NOTIMPL and are not recorded.
  HRESULT SetScriptVariable(std::wstring_view, const Variant&) override { return E_NOTIMPL; }
  HRESULT GetScriptVariable(std::wstring_view, Variant*) override { return E_NOTIMPL; }
  HRESULT ExecScript(std::wstring_view) override { return E_NOTIMPL; }
  HRESULT CreateScriptObject(std::wstring_view, Variant*,
                             const std::function<HRESULT(const Variant&)>&) override {
    return E_NOTIMPL;
  }
  HRESULT SetObjectProperty(const Variant&, std::wstring_view, const Variant&) override {
    return E_NOTIMPL;
  }
  int32_t ShowMessageBox(const UI::MessageBoxRequest&) override { return UI::IDOK; }
  std::string PageUrl() const override { return ""; }

  // Every CallScript in the order it arrived.
  std::vector<Call> calls;
  // What CallScript returns; S_OK unless a test changes it.
  HRESULT answer = S_OK;
};

class KeyCommands : public testing::Test {
 protected:
  // Writes a one-token configuration for the second-generation module, replacing any earlier one;
  // extra adds or overrides token fields.
  void PlugKey(const std::string& serial, nlohmann::json extra = nlohmann::json::object()) {
    tokens.Configure(Testing::kGen2Module, Testing::TokenSysroot::OneToken(serial, extra));
  }
  // One root hub with the bank's key (96a1:0101) on port 1.
  void PlugUsbDevice() {
    // The hub reports two ports and class 09, and its one child, 1-1, holds 96a1:0101.
    std::string hub = "sys/devices/pci0000:00/0000:00:14.0/usb1";
    root.WriteFile(hub + "/maxchild", "2\n");
    root.WriteFile(hub + "/bDeviceClass", "09\n");
    root.WriteFile(hub + "/1-1/idVendor", "96a1\n");
    root.WriteFile(hub + "/1-1/idProduct", "0101\n");
    std::filesystem::create_directories(root / "sys/bus/usb/devices");
    // The link sits four directories below the root (sys/bus/usb/devices), so "../../../../"
    // climbs back to the root and the target resolves to
    // root/sys/devices/pci0000:00/0000:00:14.0/usb1.
    std::filesystem::create_symlink("../../../../" + hub, root / "sys/bus/usb/devices/usb1");
  }
  Testing::TokenSysroot tokens;
  // Bound to tokens.root, so tokens must stay declared above it, since members are built in
  // declaration order.
  const Testing::TempSysroot& root = tokens.root;
  RecordingHost host;
};

TEST_F(KeyCommands, GetKeyInfoHandsTheKeyToThePageInOrder) {
  REQUIRE_SUBSTITUTE_MODULES();
  PlugKey("QL2SERIAL42", {{"pin_locked", true}});
  host.answer = E_FAIL;  // a failing page call does not change the answer
  Variant result;
  // The page call fails, yet the command still answers true and the call is recorded once.
  GetKeyInfoCommand(result, &host);
  EXPECT_EQ(result, Variant::Bool(true));
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].name, L"setKeyInfo");
  // The key type comes first and the serial last, with four flags between them, all in the page's
  // order.
  EXPECT_EQ(host.calls[0].arguments,
            (std::vector<Variant>{Variant::Text(L"QL2"), Variant::Bool(true), Variant::Bool(false),
                                  Variant::Bool(false), Variant::Bool(false),
                                  Variant::Text(L"QL2SERIAL42")}));
}

TEST_F(KeyCommands, WithoutAReadableKeyThePageIsNotCalled) {
  REQUIRE_SUBSTITUTE_MODULES();
  // Two tokens count as no readable key.
  tokens.Configure(Testing::kGen2Module, Testing::TokenSysroot::TwoKeys());
  Variant result;
  GetKeyInfoCommand(result, &host);
  EXPECT_EQ(result, Variant::Bool(false));
  EXPECT_TRUE(host.calls.empty());
  KeyConnectCommand(result);
  EXPECT_EQ(result, Variant::Bool(false));
  // Replaces the two-token configuration; the next call reads the key afresh and succeeds.
  PlugKey("ONE");
  KeyConnectCommand(result);
  EXPECT_EQ(result, Variant::Bool(true));
}

class IsKeyConnect : public KeyCommands {
 protected:
  void SetUp() override {
    // Item 0 names a program by a two-part process string and item 1 has none, so the index
    // decides whether anything can be started.
    ASSERT_TRUE(model.Read(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><checkitems base=\"https://b/\">"
        "<item name=\"driver\" process=\"%ProgramFiles%\\key\\mgr.exe|/opt/key/mgr\"/>"
        "<item name=\"plain\"/></checkitems>"));
  }
  Variant Run(const Variant& list, const Variant& index) {
    Variant result;
    // The starter records the process list it is given and reports success, so no program actually
    // runs.
    IsKeyConnectCommand(result, list, index, &model, [this](std::string_view processList) {
      started.emplace_back(processList);
      return true;
    });
    return result;
  }
  Assistant::ConfigModel model;
  std::vector<std::string> started;
};

TEST_F(IsKeyConnect, ListedDeviceStartsTheItemsProgram) {
  PlugUsbDevice();
  // The list holds two entries; the second matches the device PlugUsbDevice writes.
  EXPECT_EQ(Run(Variant::Text(L"0x11112222|,0x96a10101"), Variant::Int(0)), Variant::Bool(true));
  // The item's whole process string is passed on as written, both parts and the separator
  // included.
  EXPECT_EQ(started, (std::vector<std::string>{"%ProgramFiles%\\key\\mgr.exe|/opt/key/mgr"}));
}

struct ConnectCase {
  const char* name;
  bool plugged;
  Variant list;
  Variant index;
  // result is what the command answers; StartsNothing also checks that no program was started.
  Variant result;
};

class IsKeyConnectCases : public IsKeyConnect, public testing::WithParamInterface<ConnectCase> {};

TEST_P(IsKeyConnectCases, StartsNothing) {
  if (GetParam().plugged) PlugUsbDevice();
  EXPECT_EQ(Run(GetParam().list, GetParam().index), GetParam().result);
  EXPECT_TRUE(started.empty());
}

// Without the device, or with an empty list, the answer is false. With a match the answer is true
// even when the index is past the items, negative, not an integer, or names an item without a
// process, and then nothing starts. A list that is not text leaves the result empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsKeyConnectCases,
    testing::Values(
        ConnectCase{"NotPlugged", false, Variant::Text(L"0x96a10101"), Variant::Int(0),
                    Variant::Bool(false)},
        ConnectCase{"EmptyList", true, Variant::Text(L""), Variant::Int(0), Variant::Bool(false)},
        ConnectCase{"ItemWithoutProcess", true, Variant::Text(L"0x96a10101"), Variant::Int(1),
                    Variant::Bool(true)},
        ConnectCase{"IndexPastTheItems", true, Variant::Text(L"0x96a10101"), Variant::Int(2),
                    Variant::Bool(true)},
        ConnectCase{"NegativeIndex", true, Variant::Text(L"0x96a10101"), Variant::Int(-1),
                    Variant::Bool(true)},
        ConnectCase{"IndexNotANumber", true, Variant::Text(L"0x96a10101"), Variant::Text(L"0"),
                    Variant::Bool(true)},
        ConnectCase{"ListNotAText", true, Variant::Int(0x96a10101), Variant::Int(0), Variant()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantrel
