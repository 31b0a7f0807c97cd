// The application shell's rules by table: the page number of the command
// line, the command table, the tray companion's command line, path joining.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bankassist/app/command_line.h"
#include "bankassist/app/command_table.h"
#include "bankassist/app/security_components.h"
#include "platform/process.h"

namespace Vantrel {
namespace {

// The arguments are those that follow the program name; page is the expected result, which is 0
// whenever no number is taken.
struct PageCase {
  const char* name;
  std::vector<std::wstring> arguments;
  int32_t page;
};

class PageNumberTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageNumberTest, ReadsTheSingleArgument) {
  EXPECT_EQ(ParsePageNumber(GetParam().arguments), GetParam().page);
}

// Only a single argument is read, so two numbers give 0. Leading blanks and a sign are allowed.
// Digits are read up to the first non-digit, so "5th" gives 5, and text with no digits gives 0.
// Values beyond 32 bits clamp to the limits, so 99999999999 gives 2147483647 and -99999999999
// gives -2147483648.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, PageNumberTest,
    ::testing::Values(PageCase{"None", {}, 0}, PageCase{"Three", {L"3"}, 3},
                      PageCase{"TwoArguments", {L"3", L"4"}, 0},
                      PageCase{"NotDigits", {L"abc"}, 0}, PageCase{"Empty", {L""}, 0},
                      PageCase{"DigitsThenText", {L"5th"}, 5},
                      PageCase{"LeadingBlanks", {L"  \t2"}, 2}, PageCase{"Plus", {L"+4"}, 4},
                      PageCase{"Negative", {L"-2"}, -2}, PageCase{"SignOnly", {L"-"}, 0},
                      PageCase{"TooLargeHeld", {L"99999999999"}, 2147483647},
                      PageCase{"TooSmallHeld", {L"-99999999999"}, -2147483647 - 1}),
    [](const auto& info) { return std::string(info.param.name); });

// An id of nothing means the name must not be found.
struct CommandCase {
  const char* name;
  std::wstring command;
  std::optional<int32_t> id;
};

class CommandTableTest : public ::testing::TestWithParam<CommandCase> {};

// The table is static, so it is built once and shared by every case. Lookup is exact and
// case-sensitive, which is why the mixed-case names "do_AutoStart" and "get_pageNumber" are listed
// exactly as stored.
TEST_P(CommandTableTest, FindsExactNames) {
  static const CommandTable table = BuildCommandTable();
  EXPECT_EQ(FindCommandId(table, GetParam().command), GetParam().id);
}

// The ids run from 1 to 20 with 15 skipped. "MessageBox" differs from "messagebox" only in case
// and must miss, and "ui_notify" is not a command.
INSTANTIATE_TEST_SUITE_P(
    Names, CommandTableTest,
    ::testing::Values(
        CommandCase{"GetConfig", L"get_config", 1}, CommandCase{"CheckUpdate", L"check_update", 2},
        CommandCase{"SaveSettings", L"save_settings", 3},
        CommandCase{"LoadSettings", L"load_settings", 4},
        CommandCase{"GetVersion", L"get_version", 5}, CommandCase{"MessageBox", L"messagebox", 6},
        CommandCase{"OpenIe", L"open_ie", 7}, CommandCase{"GetData", L"get_data", 8},
        CommandCase{"IsKeyConnect", L"is_key_connect", 9}, CommandCase{"DoCheck", L"do_check", 10},
        CommandCase{"DoAutoStart", L"do_AutoStart", 11}, CommandCase{"DoFix", L"do_fix", 12},
        CommandCase{"DoInstall", L"do_install", 13},
        CommandCase{"DoUninstall", L"do_uninstall", 14},
        CommandCase{"GetPageNumber", L"get_pageNumber", 16},
        CommandCase{"GetKeyInfo", L"getKeyInfo", 17}, CommandCase{"KeyConnect", L"key_connect", 18},
        CommandCase{"ChangePin", L"changepin", 19}, CommandCase{"System", L"system", 20},
        CommandCase{"CaseMatters", L"MessageBox", std::nullopt},
        CommandCase{"UiNotifyIsNoCommand", L"ui_notify", std::nullopt},
        CommandCase{"Empty", L"", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Ids 1 to 20 without 15 make 19 entries, so the size check also catches a duplicate or an extra
// id.
TEST(CommandTableTest, HasNoCommandFifteen) {
  for (const auto& [name, id] : BuildCommandTable()) EXPECT_NE(id, 15) << name;
  EXPECT_EQ(BuildCommandTable().size(), 19u);
}

// The line quotes the folder joined with "/traywatch", so a blank in the folder stays inside the
// quotes. The program name, the fixed numbers 103 102 128 and the final argument follow as given.
TEST(TrayCompanionCommandLineTest, FixedLineAtTheEndOfARunAndAtLogOn) {
  EXPECT_EQ(TrayCompanionCommandLine(L"/opt/bank", L"bankassist", 1),
            L"\"/opt/bank/traywatch\" bankassist 103 102 128 1");
  EXPECT_EQ(TrayCompanionCommandLine(L"/opt/my bank", L"bankassist", 0),
            L"\"/opt/my bank/traywatch\" bankassist 103 102 128 0");
}

// Split back into arguments, the line keeps "bank assist" as one element, and the companion path
// loses its quotes.
TEST(TrayCompanionCommandLineTest, ProgramFileWithBlanksStaysOneArgument) {
  EXPECT_EQ(Platform::SplitCommandLine(TrayCompanionCommandLine(L"/opt", L"bank assist", 1)),
            (std::vector<std::wstring>{L"/opt/traywatch", L"bank assist", L"103", L"102", L"128",
                                       L"1"}));
}

struct AppendCase {
  const char* name;
  std::wstring base, more, joined;
};

class PathAppendTest : public ::testing::TestWithParam<AppendCase> {};

// Exactly one backslash separates the two parts, and none is added when either side already
// supplies it.
TEST_P(PathAppendTest, JoinsWithOneSeparator) {
  EXPECT_EQ(PathAppend(GetParam().base, GetParam().more), GetParam().joined);
}

// A base ending in a backslash and a second part starting with one both give a single separator.
// "/opt" + "\b.dll" stays "/opt\b.dll", so a forward slash does not count as the base's separator.
// An empty base returns the second part unchanged.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathAppendTest,
    ::testing::Values(AppendCase{"Plain", L"C:\\a", L"b.dll", L"C:\\a\\b.dll"},
                      AppendCase{"BaseEndsWithSeparator", L"C:\\a\\", L"b\\c.dll", L"C:\\a\\b\\c.dll"},
                      AppendCase{"MoreStartsWithSeparator", L"/opt", L"\\b.dll", L"/opt\\b.dll"},
                      AppendCase{"EmptyBase", L"", L"b.dll", L"b.dll"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantrel
