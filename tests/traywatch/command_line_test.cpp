/*
 * Checks how the tray companion reads its five start arguments and which tray menu entries it
 * offers. The table cases give ParseCommandLine a program name, three resource numbers and a start
 * flag. Accepted lines must echo the name, carry the fixed numbers and report the flag. The menu
 * test fixes the order of the entries and how menu commands map to tab numbers.
 */
#include "traywatch/command_line.h"

#include <gtest/gtest.h>

#include "traywatch/tray_menu.h"

namespace Vantrel::TrayWatch {
namespace {

struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  bool accepted;
  bool atLogon;
};
// PrintTo makes gtest show a case by its name instead of its raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AcceptsExactlyFiveArgumentsWithAPlainProgramName) {
  const CommandLineCase& c = GetParam();
  std::optional<CommandLine> line = ParseCommandLine(c.args);
  ASSERT_EQ(line.has_value(), c.accepted);
  // A refused line ends the check here, because it has no fields to compare.
  if (!line) return;
  EXPECT_EQ(line->mainProgramName, c.args[0]);
  EXPECT_EQ(line->captionStringId, 103);
  EXPECT_EQ(line->tooltipStringId, 102);
  EXPECT_EQ(line->iconId, 128);
  // A flag of "0" marks a start at log-on and "1" a start when the main program closes; a flag
  // without digits reads as 0.
  EXPECT_EQ(line->StartedAtLogon(), c.atLogon);
}

// The table refuses four or six arguments, and a program name that has a folder, is an absolute
// path, is ".." or is empty.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"LogonEntry", {"bankassist", "103", "102", "128", "0"}, true, true},
        CommandLineCase{"CloseOfMainProgram", {"bankassist", "103", "102", "128", "1"}, true, false},
        CommandLineCase{"FlagWithoutDigitsReadsAsZero", {"bankassist", "103", "102", "128", "x"}, true, true},
        CommandLineCase{"FourArguments", {"bankassist", "103", "102", "128"}, false, false},
        CommandLineCase{"SixArguments", {"bankassist", "103", "102", "128", "0", "0"}, false, false},
        CommandLineCase{"None", {}, false, false},
        CommandLineCase{"ProgramNameWithAFolder", {"../bin/sh", "103", "102", "128", "1"}, false, false},
        CommandLineCase{"AbsoluteProgramPath", {"/bin/sh", "103", "102", "128", "1"}, false, false},
        CommandLineCase{"ParentFolderAsName", {"..", "103", "102", "128", "1"}, false, false},
        CommandLineCase{"EmptyProgramName", {"", "103", "102", "128", "1"}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrayMenu, FiveTabEntriesASeparatorAndExitInOrder) {
  std::vector<Platform::TrayMenuEntry> entries = TrayMenuEntries();
  ASSERT_EQ(entries.size(), 7u);
  // Command 0 with empty text is the separator between the tab entries and Exit.
  const std::vector<std::pair<uint32_t, std::wstring>> expected = {
      {32781, L"网银检测"}, {32782, L"证书管理"}, {32783, L"快速链接"}, {32784, L"用户管家"},
      {32786, L"互动帮助"}, {0, L""},          {57665, L"退出"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].command, expected[i].first) << i;
    EXPECT_EQ(entries[i].text, expected[i].second) << i;
  }
  // The first five entries map to tabs 1 to 5 in menu order, so 32786 is tab 5 even though 32785
  // is skipped.
  for (int32_t tab = 1; tab <= 5; ++tab) EXPECT_EQ(TabOfCommand(entries[tab - 1].command), tab);
  // Exit gives no tab; only the five tab commands do.
  EXPECT_FALSE(TabOfCommand(kCommandExit));
  EXPECT_FALSE(TabOfCommand(32785));  // a gap in the numbering, not an entry
}

}  // namespace
}  // namespace Vantrel::TrayWatch
