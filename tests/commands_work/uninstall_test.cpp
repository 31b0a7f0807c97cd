// do_uninstall below the bridge: which uninstaller is chosen, how its
// command line is formed, and that it runs and is waited for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "bankassist/commands/uninstall.h"
#include "platform/registry.h"
#include "tests/commands_work/work_fixture.h"

namespace Vantrel::Testing {
namespace {

using UI::Variant;

// A registry UninstallString and the command line expected from it.
struct QuoteCase {
  const char* name;
  const wchar_t* value;
  const wchar_t* command;
};
class UninstallStringQuotes : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(UninstallStringQuotes, DropOnlyQuotesAroundTheWholeText) {
  EXPECT_EQ(UninstallCommandOf(GetParam().value), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallStringQuotes,
    ::testing::Values(QuoteCase{"QuotedPath", L"\"C:\\a b\\uninst.exe\"", L"C:\\a b\\uninst.exe"},
                      QuoteCase{"QuotedPathWithSwitch", L"\"C:\\a b\\uninst.exe\" /S",
                                L"\"C:\\a b\\uninst.exe\" /S"},
                      QuoteCase{"TwoQuotedParts", L"\"a\" \"b\"", L"\"a\" \"b\""},
                      QuoteCase{"Plain", L"C:\\uninst.exe /S", L"C:\\uninst.exe /S"},
                      QuoteCase{"LoneQuote", L"\"", L"\""},
                      QuoteCase{"Empty", L"", L""}),
    [](const auto& info) { return info.param.name; });

// An uninstaller that writes its arguments to a file beside it and lingers
// a moment, so that a command that did not wait would miss the file.
class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    script = sysroot / "opt/bank/uninst.sh";
    // The script sleeps 0.2 s before it appends "ran:" and its arguments, so output exists only if
    // the run was waited for.
    sysroot.WriteFile("opt/bank/uninst.sh",
                      "#!/bin/sh\nsleep 0.2\necho \"ran:$*\" >> " + (sysroot / "opt/bank/ran.txt") + "\n");
    chmod(script.c_str(), 0755);
    // Attributes name the script through %BANK_DIR%, which TearDown removes again.
    setenv("BANK_DIR", (sysroot / "opt/bank").c_str(), 1);
  }
  void TearDown() override { unsetenv("BANK_DIR"); }

  // A null string creates the uninstall key without an UninstallString value.
  void AddEntry(const std::wstring& name, const std::wstring* uninstallString) {
    Reg::Key key;
    ASSERT_EQ(Reg::CreateKey(Reg::LocalMachine(), kUninstallKey + name, Reg::KEY_READ | Reg::KEY_WRITE,
                             key.put()), ERROR_SUCCESS);
    if (uninstallString) Reg::SetString(key.get(), L"UninstallString", *uninstallString);
  }

  Variant RunUninstall(const std::string& attributes, int32_t index = 0) {
    // A fresh bench on each call holds one item, "x", carrying only the given attributes.
    bench = std::make_unique<WorkBench>("<checkitems><item name=\"x\" " + attributes + "/></checkitems>");
    Variant result;
    UninstallItem(bench->model, result, Variant::Int(index));
    return result;
  }
  std::string Ran() { return sysroot.ReadFile("opt/bank/ran.txt"); }

  TempSysroot sysroot;
  std::string script;
  std::unique_ptr<WorkBench> bench;
};

TEST_F(Uninstall, AFileListEntryWithASwitchRunsAsACommandLineAndIsWaitedFor) {
  // The first listed file is missing. The second carries "/S", so it runs as a command line and
  // the script sees /S as its argument.
  EXPECT_EQ(RunUninstall("uninstall_file=\"%BANK_DIR%/missing.sh|%BANK_DIR%/uninst.sh /S\""), Variant::Bool(true));
  EXPECT_EQ(Ran(), "ran:/S\n");
}

TEST_F(Uninstall, AnExistingFileRunsWithoutArguments) {
  EXPECT_EQ(RunUninstall("uninstall_file=\"%BANK_DIR%/uninst.sh\""), Variant::Bool(true));
  EXPECT_EQ(Ran(), "ran:\n");
}

TEST_F(Uninstall, TheRegistryListSkipsAnEntryWithoutUninstallString) {
  const std::wstring quoted = L"\"" + Text::FromUtf8(script) + L"\" /S --all";
  AddEntry(L"BankFirst", nullptr);
  AddEntry(L"BankSecond", &quoted);
  // BankNone has no key and BankFirst has no UninstallString, so BankSecond runs with "/S --all"
  // after its quoted path.
  EXPECT_EQ(RunUninstall("uninstall_reg=\"BankNone|BankFirst|BankSecond\""), Variant::Bool(true));
  EXPECT_EQ(Ran(), "ran:/S --all\n");
}

TEST_F(Uninstall, AQuotedExistingPathRunsWithoutItsQuotes) {
  const std::wstring quoted = L"\"" + Text::FromUtf8(script) + L"\"";
  AddEntry(L"Bank", &quoted);
  EXPECT_EQ(RunUninstall("uninstall_reg=\"Bank\""), Variant::Bool(true));
  // A quoted path with no switch loses its quotes and runs without arguments.
  EXPECT_EQ(Ran(), "ran:\n");
}

TEST_F(Uninstall, NothingToRunIsFalse) {
  AddEntry(L"Bank", nullptr);
  // No uninstall attribute, registry entries without strings and a missing file all give false,
  // and no script runs.
  EXPECT_EQ(RunUninstall(""), Variant::Bool(false));
  EXPECT_EQ(RunUninstall("uninstall_reg=\"Bank|Other\""), Variant::Bool(false));
  EXPECT_EQ(RunUninstall("uninstall_file=\"%BANK_DIR%/none.sh\""), Variant::Bool(false));
  EXPECT_EQ(Ran(), "");
}

TEST_F(Uninstall, AnIndexOutsideTheItemsOrOfAnotherTypeLeavesTheResultEmpty) {
  // Index 1 is past the single item, and a Text "0" is not taken as an index.
  EXPECT_TRUE(RunUninstall("uninstall_file=\"%BANK_DIR%/uninst.sh\"", 1).IsEmpty());
  Variant result;
  UninstallItem(bench->model, result, Variant::Text(L"0"));
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(Ran(), "");
}

}  // namespace
}  // namespace Vantrel::Testing
