// The tray companion's log-on start: an autostart entry in the sysroot's
// user configuration folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "bankassist/system/os_version.h"
#include "tests/support/sysroot.h"

namespace Vantrel::System {
namespace {

struct NameCase {
  const char* name;
  const wchar_t* commandLine;
  const wchar_t* entryName;
};

class AutoStartName : public testing::TestWithParam<NameCase> {};

// AutoStartEntryName takes the first, quoted token of the command line and drops its folder and
// any extension. A dot in a folder name such as .local is not taken as an extension, and an empty
// line gives an empty name.
TEST_P(AutoStartName, IsTheProgramFileWithoutFolderOrExtension) {
  EXPECT_EQ(AutoStartEntryName(GetParam().commandLine), GetParam().entryName);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, AutoStartName,
    testing::Values(
        NameCase{"WindowsQuoted", LR"("C:\Program Files\Vantrel\traywatch.exe" bankassist.exe 103 102 128 0)",
                 L"traywatch"},
        NameCase{"LinuxQuotedWithoutExtension",
                 LR"("/opt/vantrel bank/bin/traywatch" bankassist 103 102 128 0)", L"traywatch"},
        NameCase{"DottedFolder", LR"("/home/u/.local/bin/traywatch" bankassist 103 102 128 0)",
                 L"traywatch"},
        NameCase{"Empty", L"", L""}),
    [](const auto& info) { return std::string(info.param.name); });

class AutoStartEntry : public testing::Test {
 protected:
  // The entry file takes the name traywatch from the command line and lives under the sysroot's
  // home/user/.config/autostart.
  std::string EntryPath() const { return root / "home/user/.config/autostart/traywatch.desktop"; }
  Testing::TempSysroot root;
  const std::wstring commandLine =
      LR"("/opt/vantrel bank/bin/traywatch" bankassist 103 102 128 0)";
};

TEST_F(AutoStartEntry, EnableWritesAnEntryThatStartsTheWholeCommandLine) {
  ASSERT_TRUE(SetAutoStart(commandLine, true));
  std::string entry = root.ReadFile("home/user/.config/autostart/traywatch.desktop");
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  // The Exec line keeps the command line as given, including the quotes around a program path that
  // contains a space.
  EXPECT_NE(entry.find("\nExec=\"/opt/vantrel bank/bin/traywatch\" bankassist 103 102 128 0\n"),
            std::string::npos)
      << entry;
  // Writing it again changes nothing.
  ASSERT_TRUE(SetAutoStart(commandLine, true));
  EXPECT_EQ(root.ReadFile("home/user/.config/autostart/traywatch.desktop"), entry);
}

TEST_F(AutoStartEntry, DisableRemovesExactlyThatEntry) {
  root.WriteFile("home/user/.config/autostart/other.desktop", "[Desktop Entry]\n");
  ASSERT_TRUE(SetAutoStart(commandLine, true));
  EXPECT_TRUE(SetAutoStart(commandLine, false));
  EXPECT_FALSE(std::filesystem::exists(EntryPath()));
  EXPECT_TRUE(std::filesystem::exists(root / "home/user/.config/autostart/other.desktop"));
  // Disable reports false once the entry is gone, so its result tells whether a file was removed.
  EXPECT_FALSE(SetAutoStart(commandLine, false));  // nothing left to remove
}

TEST_F(AutoStartEntry, SpecialCharactersCannotChangeWhatStarts) {
  // Under desktop-entry Exec quoting, $ and ` inside quotes take a backslash, and that backslash
  // is itself escaped in the file, so two appear. A % is doubled, and the quotes around a path
  // without spaces are dropped.
  ASSERT_TRUE(SetAutoStart(LR"("/opt/x/traywatch" "a$b`c" 100%)", true));
  std::string entry = root.ReadFile("home/user/.config/autostart/traywatch.desktop");
  EXPECT_NE(entry.find(R"(Exec=/opt/x/traywatch "a\\$b\\`c" 100%%)"), std::string::npos) << entry;
}

TEST_F(AutoStartEntry, NoCommandLineDoesNothing) {
  // An empty command line fails before any folder is created.
  EXPECT_FALSE(SetAutoStart(L"", true));
  EXPECT_FALSE(std::filesystem::exists(root / "home/user/.config/autostart"));
}

}  // namespace
}  // namespace Vantrel::System
