// The command handler: lookup by name or id, the argument type rules, the
// settings commands, the message box, open_ie, the page number, the 32-bit
// question and changepin.
#include "bankassist/commands/dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "bankassist/commands/show_message.h"
#include "platform/registry.h"
#include "tests/support/sysroot.h"

namespace Vantrel {
namespace {

using UI::Variant;

// A page host that records the message boxes it is asked to show.
class RecordingHost : public UI::IDVDialog {
 public:
  // Only ShowMessageBox does anything here. It stores the request and answers IDOK, as if the user
  // pressed OK. The script methods report success without effect, and object creation reports
  // E_NOTIMPL.
  Platform::Window* GetHwnd() override { return nullptr; }
  HRESULT SetSize(int32_t, int32_t) override { return S_OK; }
  HRESULT CallScript(std::wstring_view, const Variant*, uint32_t, Variant*) override { return S_OK; }
  HRESULT SetScriptVariable(std::wstring_view, const Variant&) override { return S_OK; }
  HRESULT GetScriptVariable(std::wstring_view, Variant*) override { return S_OK; }
  HRESULT ExecScript(std::wstring_view) override { return S_OK; }
  HRESULT CreateScriptObject(std::wstring_view, Variant*,
                             const std::function<HRESULT(const Variant&)>&) override {
    return E_NOTIMPL;
  }
  HRESULT SetObjectProperty(const Variant&, std::wstring_view, const Variant&) override {
    return E_NOTIMPL;
  }
  int32_t ShowMessageBox(const UI::MessageBoxRequest& request) override {
    messages.push_back(request);
    return UI::IDOK;
  }
  std::string PageUrl() const override { return {}; }

  std::vector<UI::MessageBoxRequest> messages;
};

// One temporary sysroot serves the whole suite; it is created in SetUpTestSuite and deleted in
// TearDownTestSuite instead of being renewed for each test.
class DispatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sysroot_ = new Testing::TempSysroot(); }
  static void TearDownTestSuite() {
    delete sysroot_;
    sysroot_ = nullptr;
  }

  // The recording host becomes the process page host, so every message box a command raises lands
  // in host.messages. The services read the fixture's fields through lambdas at call time, so a
  // test sets pageNumber or native64 just before calling Run.
  void SetUp() override {
    SetProcessPageHost(&host);
    services.table = &table;
    services.settings = &settings;
    services.pageNumber = [this] { return pageNumber; };
    services.openInIE = [this](std::wstring_view url) {
      opened.emplace_back(url);
      return S_OK;
    };
    services.isNative64Bit = [this] { return native64; };
  }
  // The host is a fixture member destroyed after the test, so the process pointer is cleared to
  // keep later tests, such as ShowMessageTest, from reaching it.
  void TearDown() override { SetProcessPageHost(nullptr); }

  // The result starts as the text "stale", so an IsEmpty check proves the command cleared the
  // result rather than leaving it untouched. The third and fourth arguments are always Missing.
  Variant Run(const Variant& command, const Variant& arg1 = Variant::Missing(),
              const Variant& arg2 = Variant::Missing()) {
    Variant result = Variant::Text(L"stale");
    DispatchCommandWith(services, result, &host, command, arg1, arg2, Variant::Missing(),
                        Variant::Missing());
    return result;
  }

  // The registry type of a stored setting, nothing when absent.
  std::optional<uint32_t> StoredType(std::wstring_view name) {
    // Opens the settings section under the current user for reading and queries only the value's
    // type. The key is closed before the status is checked, so it is released whether or not the
    // value exists; a missing key or a missing value both give nothing.
    Reg::HKEY key = nullptr;
    if (Reg::OpenKey(Reg::CurrentUser(), settings.SectionPath(kSettingsSection), Reg::KEY_READ,
                     &key) != ERROR_SUCCESS)
      return std::nullopt;
    uint32_t type = 0;
    LSTATUS status = Reg::QueryValue(key, name, &type, nullptr, nullptr);
    Reg::CloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return type;
  }

  // Asserts exactly one message, with the given content, the instruction "错误" and the Error icon.
  void ExpectOneError(const wchar_t* content) {
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].content, content);
    EXPECT_EQ(host.messages[0].instruction, L"错误");
    EXPECT_EQ(host.messages[0].icon, UI::MessageIcon::Error);
  }

  static Testing::TempSysroot* sysroot_;
  // Settings use the application's own registry key and profile with read-write access, so
  // commands and the test's checks see the same stored values.
  CommandTable table = BuildCommandTable();
  CSettingsProfile settings{kSettingsRegistryKey, kSettingsProfileName,
                            CSettingsProfile::Access::ReadWrite};
  RecordingHost host;
  CommandServices services;
  std::vector<std::wstring> opened;
  int32_t pageNumber = 0;
  bool native64 = true;
};

Testing::TempSysroot* DispatchTest::sysroot_ = nullptr;

// shows is true when the command should reach messagebox and show its text.
struct LookupCase {
  const char* name;
  Variant command;
  bool shows;
};

class CommandLookup : public DispatchTest, public ::testing::WithParamInterface<LookupCase> {};

// Found or not, the command leaves the result empty. A message shown with no kind argument has an
// empty instruction.
TEST_P(CommandLookup, FindsMessageboxByNameOrIdOnly) {
  Variant result = Run(GetParam().command, Variant::Text(L"x"));
  EXPECT_TRUE(result.IsEmpty());
  if (!GetParam().shows) {
    EXPECT_TRUE(host.messages.empty());
    return;
  }
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].content, L"x");
  EXPECT_EQ(host.messages[0].instruction, L"");
}

// Only Int(6) or the exact name "messagebox" reach the command. Double(6.0) and UInt(6) are
// refused although they equal 6, so an id must be a signed integer variant. Ids 15, 0, -6 and 21
// find nothing, and Missing or an empty variant find nothing as well.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandLookup,
    ::testing::Values(LookupCase{"ById", Variant::Int(6), true},
                      LookupCase{"ByName", Variant::Text(L"messagebox"), true},
                      LookupCase{"NameOtherCase", Variant::Text(L"MessageBox"), false},
                      LookupCase{"IdWithoutCommand", Variant::Int(15), false},
                      LookupCase{"IdZero", Variant::Int(0), false},
                      LookupCase{"IdNegative", Variant::Int(-6), false},
                      LookupCase{"IdAboveTable", Variant::Int(21), false},
                      LookupCase{"IdAsFraction", Variant::Double(6.0), false},
                      LookupCase{"IdAsUnsigned", Variant::UInt(6), false},
                      LookupCase{"WindowNotice", Variant::Text(L"ui_notify"), false},
                      LookupCase{"Missing", Variant::Missing(), false},
                      LookupCase{"Empty", Variant(), false}),
    [](const auto& info) { return info.param.name; });

struct KindCase {
  const char* name;
  Variant kind;
  UI::MessageIcon icon;
};

class MessageKind : public DispatchTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MessageKind, ChoosesTheIcon) {
  Run(Variant::Text(L"messagebox"), Variant::Text(L"内容"), GetParam().kind);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, GetParam().icon);
  EXPECT_EQ(host.messages[0].content, L"内容");
}

// Kinds 1, 2, 4 and 5 choose an icon. Kind 3, the unknown 9, the text "5" and a missing kind all
// give no icon, so a kind passed as text is not converted to a number.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageKind,
    ::testing::Values(KindCase{"Information", Variant::Int(1), UI::MessageIcon::Information},
                      KindCase{"Warning", Variant::Int(2), UI::MessageIcon::Warning},
                      KindCase{"Question", Variant::Int(3), UI::MessageIcon::None},
                      KindCase{"Shield", Variant::Int(4), UI::MessageIcon::Shield},
                      KindCase{"Error", Variant::Int(5), UI::MessageIcon::Error},
                      KindCase{"Other", Variant::Int(9), UI::MessageIcon::None},
                      KindCase{"KindAsText", Variant::Text(L"5"), UI::MessageIcon::None},
                      KindCase{"NoKind", Variant::Missing(), UI::MessageIcon::None}),
    [](const auto& info) { return info.param.name; });

// The content argument must be text; with Int(1) in its place, nothing is shown.
TEST_F(DispatchTest, MessageboxWithoutTextShowsNothing) {
  Run(Variant::Text(L"messagebox"), Variant::Int(1), Variant::Int(1));
  EXPECT_TRUE(host.messages.empty());
}

// The command works the same by name or by id 3. An integer is stored as REG_DWORD and text as
// REG_SZ. Reading "autoscan" in lower case still returns 1, because registry value names ignore
// case.
TEST_F(DispatchTest, SaveSettingsStoresNumbersAsDwordAndTextsAsStrings) {
  EXPECT_TRUE(Run(Variant::Text(L"save_settings"), Variant::Text(L"AutoScan"), Variant::Int(1)).IsEmpty());
  EXPECT_TRUE(Run(Variant::Int(3), Variant::Text(L"LastTime"), Variant::Text(L"2014年5月6日 10:00:00")).IsEmpty());
  EXPECT_EQ(StoredType(L"AutoScan"), Reg::REG_DWORD);
  EXPECT_EQ(StoredType(L"LastTime"), Reg::REG_SZ);
  EXPECT_EQ(settings.GetProfileInt(kSettingsSection, L"autoscan", 0), 1);
  EXPECT_TRUE(host.messages.empty());
}

// A Double is refused with an error naming the third argument, and the value is not written at
// all.
TEST_F(DispatchTest, SaveSettingsRefusesAFractionAndStoresNothing) {
  Run(Variant::Text(L"save_settings"), Variant::Text(L"ScanRound"), Variant::Double(1.5));
  ExpectOneError(L"save_settings第3个参数使用了不支持的类型！");
  EXPECT_FALSE(StoredType(L"ScanRound").has_value());
}

// The name must be text; an integer name brings an error naming the second argument.
TEST_F(DispatchTest, SaveSettingsWantsATextName) {
  Run(Variant::Text(L"save_settings"), Variant::Int(7), Variant::Int(1));
  ExpectOneError(L"save_settings第2个参数应该为String类型！");
}

// The answer's type follows the default's type: an integer default returns I4 and a text default
// returns text. A stored value of the other type is ignored in favour of the default, as the
// UpdateRound and UserType cases show.
TEST_F(DispatchTest, LoadSettingsAnswersWithTheDefaultsType) {
  Variant number = Run(Variant::Text(L"load_settings"), Variant::Text(L"CloseToTray"), Variant::Int(0));
  ASSERT_TRUE(number.IsI4());
  EXPECT_EQ(number.intVal(), 0);
  Variant text = Run(Variant::Text(L"load_settings"), Variant::Text(L"UserType"), Variant::Text(L"无"));
  ASSERT_TRUE(text.IsText());
  EXPECT_EQ(text.bstrVal(), L"无");
  Run(Variant::Text(L"save_settings"), Variant::Text(L"UserType"), Variant::Text(L"QL1"));
  EXPECT_TRUE(Run(Variant::Int(4), Variant::Text(L"UserType"), Variant::Text(L"无")) == Variant::Text(L"QL1"));
  // A stored number read with a text default gives the default, and the reverse.
  Run(Variant::Text(L"save_settings"), Variant::Text(L"UpdateRound"), Variant::Int(7));
  EXPECT_TRUE(Run(Variant::Int(4), Variant::Text(L"UpdateRound"), Variant::Text(L"d")) == Variant::Text(L"d"));
  EXPECT_TRUE(Run(Variant::Int(4), Variant::Text(L"UserType"), Variant::Int(5)) == Variant::Int(5));
  EXPECT_TRUE(host.messages.empty());
}

// A missing name and a Bool default each leave the result empty with one error. The messages are
// cleared in between, so ExpectOneError counts only the second error.
TEST_F(DispatchTest, LoadSettingsRefusesWrongArgumentTypes) {
  EXPECT_TRUE(Run(Variant::Text(L"load_settings"), Variant::Missing(), Variant::Int(0)).IsEmpty());
  ExpectOneError(L"load_settings第2个参数应该为String类型！");
  host.messages.clear();
  EXPECT_TRUE(Run(Variant::Text(L"load_settings"), Variant::Text(L"AutoScan"), Variant::Bool(true)).IsEmpty());
  ExpectOneError(L"load_settings第3个参数使用了不支持的类型！");
}

// The text address reaches openInIE unchanged, blank included. The call by id 7 with an integer
// opens nothing, and both calls leave the result empty.
TEST_F(DispatchTest, OpenIeOpensOnlyATextAddress) {
  EXPECT_TRUE(Run(Variant::Text(L"open_ie"), Variant::Text(L"https://ebank.example/a b")).IsEmpty());
  EXPECT_TRUE(Run(Variant::Int(7), Variant::Int(1)).IsEmpty());
  EXPECT_EQ(opened, (std::vector<std::wstring>{L"https://ebank.example/a b"}));
}

// get_pageNumber returns the service's number. system answers true only when isNative64Bit is
// false. changepin returns empty and shows nothing.
TEST_F(DispatchTest, PageNumberSystemAndChangepin) {
  pageNumber = 3;
  EXPECT_TRUE(Run(Variant::Text(L"get_pageNumber")) == Variant::Int(3));
  native64 = true;
  EXPECT_TRUE(Run(Variant::Text(L"system")) == Variant::Bool(false));
  native64 = false;
  EXPECT_TRUE(Run(Variant::Int(20)) == Variant::Bool(true));
  EXPECT_TRUE(Run(Variant::Text(L"changepin"), Variant::Text(L"123456")).IsEmpty());
  EXPECT_TRUE(host.messages.empty());
}

// With no process host and a null host argument, ShowMessage shows nothing and still returns IDOK.
TEST(ShowMessageTest, WithoutAnyPageHostTheAnswerIsOk) {
  SetProcessPageHost(nullptr);
  EXPECT_EQ(ShowMessage(nullptr, L"t", L"c", L"", 5), UI::IDOK);
}

TEST(ShowMessageTest, KindsMapToIcons) {
  EXPECT_EQ(MessageIconOfKind(1), UI::MessageIcon::Information);
  EXPECT_EQ(MessageIconOfKind(3), UI::MessageIcon::None);
  EXPECT_EQ(MessageIconOfKind(4), UI::MessageIcon::Shield);
}

}  // namespace
}  // namespace Vantrel
