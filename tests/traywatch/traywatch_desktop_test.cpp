// traywatch on a real X desktop: Xvfb with a tray host from the
// distribution, the program copied beside a stand-in main program that
// records how it was started.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/registry.h"
#include "tests/support/sysroot.h"
#include "tests/traywatch/desktop_session.h"

namespace Vantrel::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The class name that FindWindow searches for to find the tray icon window.
constexpr const char* kIconClass = "Vantreltraywatch";
// The last argument is the start flag: "1" here marks a start when the main program closes, and
// "0" below marks a log-on start.
const std::vector<std::string> kClosingArguments = {"bankassist", "103", "102", "128", "1"};
const std::vector<std::string> kLogonArguments = {"bankassist", "103", "102", "128", "0"};

class TrayDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop_.ready()) << "Xvfb did not start";
    ASSERT_TRUE(desktop_.StartTrayHost());
    // Both programs go into one folder, because the first argument names a main program beside
    // traywatch, as the refusal cases show.
    folder_ = sysroot_ / "opt/lanchuan";
    fs::create_directories(folder_);
    // TRAYWATCH_PROGRAM and STANDIN_MAIN_PROGRAM are paths given at build time.
    fs::copy_file(TRAYWATCH_PROGRAM, folder_ + "/traywatch");
    fs::copy_file(STANDIN_MAIN_PROGRAM, folder_ + "/bankassist");
  }

  ChildProcess StartTrayWatch(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {folder_ + "/traywatch"};
    argv.insert(argv.end(), args.begin(), args.end());
    // HOME points into the sysroot, NO_AT_BRIDGE=1 keeps GTK off the accessibility bus, and
    // GSETTINGS_BACKEND=memory keeps settings off disk.
    return desktop_.Launch(argv, {{"HOME", sysroot_ / "home/user"},
                                  {"NO_AT_BRIDGE", "1"},
                                  {"GSETTINGS_BACKEND", "memory"}});
  }

  std::optional<DesktopSession::WindowPlace> DockedIcon() const {
    auto place = desktop_.FindWindow(kIconClass);
    // An icon window that is not docked counts as absent.
    return place && place->docked ? place : std::nullopt;
  }

  DesktopSession::WindowPlace WaitForDockedIcon() {
    EXPECT_TRUE(WaitUntil([&] { return DockedIcon().has_value(); }, 20s)) << "icon never docked";
    // After a timeout the failure is recorded and a default place is returned, so the test goes on
    // clicking at the top-left corner.
    return DockedIcon().value_or(DesktopSession::WindowPlace{});
  }

  static void ClickCentre(const DesktopSession& desktop, const DesktopSession::WindowPlace& icon,
                          int button) {
    // The click goes to the centre of the icon's geometry; button 1 is left and 3 is right.
    desktop.Click(icon.x + icon.width / 2, icon.y + icon.height / 2, button);
  }

  // The arguments the stand-in main program was started with, one a line.
  std::string Launched() const { return sysroot_.ReadFile("launched.txt"); }

  // Stores a check with AutoScan 0, round 7 and a last run in 2013, which counts as due at any
  // date more than seven days later.
  void StoreDueCheckSettings() {
    Reg::Key key;
    ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), L"Software\\Vantrel\\Korvath\\Settings",
                             Reg::KEY_ALL_ACCESS, key.put()),
              ERROR_SUCCESS);
    ASSERT_EQ(Reg::SetDword(key.get(), L"AutoScan", 0), ERROR_SUCCESS);
    ASSERT_EQ(Reg::SetString(key.get(), L"LastTime", L"2013年11月5日 星期二 14:30:21"),
              ERROR_SUCCESS);
    ASSERT_EQ(Reg::SetDword(key.get(), L"ScanRound", 7), ERROR_SUCCESS);
  }

  // desktop_ is declared after sysroot_, so the X session ends before the sysroot is removed.
  TempSysroot sysroot_;
  DesktopSession desktop_;
  std::string folder_;
};

TEST_F(TrayDesktopTest, IconDocksWithItsMenuAndComesBackAfterTheTrayHostRestarts) {
  ChildProcess tray = StartTrayWatch(kClosingArguments);
  DesktopSession::WindowPlace icon = WaitForDockedIcon();
  EXPECT_TRUE(desktop_.Screenshot(TRAYWATCH_SCREENSHOT_DIR "/traywatch-docked.png"));

  // A right click opens the menu; the pause lets it draw before the screenshot, and Escape closes
  // it again.
  ClickCentre(desktop_, icon, 3);
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(desktop_.Screenshot(TRAYWATCH_SCREENSHOT_DIR "/traywatch-menu.png"));
  desktop_.Key("Escape");

  desktop_.StopTrayHost();
  // Stopping the host must release the icon within 5 s. After the restart the icon must dock again
  // without traywatch being restarted.
  EXPECT_TRUE(WaitUntil([&] { return !DockedIcon(); }, 5s)) << "icon still docked";
  ASSERT_TRUE(desktop_.StartTrayHost());
  WaitForDockedIcon();
  EXPECT_TRUE(desktop_.Screenshot(TRAYWATCH_SCREENSHOT_DIR "/traywatch-redocked.png"));
  EXPECT_TRUE(tray.Running());
  // Nothing in this test may start the main program.
  EXPECT_EQ(Launched(), "");
}

TEST_F(TrayDesktopTest, LeftClickStartsTheMainProgramOnTabOneAndEnds) {
  ChildProcess tray = StartTrayWatch(kClosingArguments);
  ClickCentre(desktop_, WaitForDockedIcon(), 1);
  EXPECT_EQ(tray.WaitFor(10s), 0);
  EXPECT_TRUE(WaitUntil([&] { return Launched() == "1\n"; }, 5s)) << Launched();
  EXPECT_FALSE(DockedIcon());
}

TEST_F(TrayDesktopTest, FailedStartOfTheMainProgramKeepsTheIcon) {
  fs::permissions(folder_ + "/bankassist", fs::perms::owner_exec | fs::perms::group_exec |
                                               fs::perms::others_exec,
                  fs::perm_options::remove);
  ChildProcess tray = StartTrayWatch(kClosingArguments);
  ClickCentre(desktop_, WaitForDockedIcon(), 1);
  // One second for the failed start to be handled; traywatch must then still run with its icon,
  // and launched.txt must stay empty.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(tray.Running());
  EXPECT_TRUE(DockedIcon());
  EXPECT_EQ(Launched(), "");
}

struct MenuCase {
  const char* name;
  std::vector<std::string> keys;  // typed into the open menu
  const char* launched;           // what the main program was started with
};
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class TrayMenuTest : public TrayDesktopTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TrayMenuTest, MenuChoiceStartsItsTabOrEnds) {
  ChildProcess tray = StartTrayWatch(kClosingArguments);
  ClickCentre(desktop_, WaitForDockedIcon(), 3);
  std::this_thread::sleep_for(500ms);
  // The keys go to the menu opened by the right click 500 ms earlier.
  for (const std::string& key : GetParam().keys) desktop_.Key(key);
  EXPECT_EQ(tray.WaitFor(10s), 0);
  std::string expected = GetParam().launched;
  EXPECT_TRUE(WaitUntil([&] { return Launched() == expected; }, expected.empty() ? 1s : 5s))
      << Launched();
}

// Each Down moves one entry, so two reach tab 2 and five reach tab 5. Up in the freshly opened
// menu is expected to land on the last entry, Exit, which ends traywatch without starting
// anything.
INSTANTIATE_TEST_SUITE_P(
    Entries, TrayMenuTest,
    ::testing::Values(MenuCase{"CertificateTab", {"Down", "Down", "Return"}, "2\n"},
                      MenuCase{"HelpTab", {"Down", "Down", "Down", "Down", "Down", "Return"}, "5\n"},
                      MenuCase{"Exit", {"Up", "Return"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayDesktopTest, SecondInstanceEndsAtOnceAndLeavesTheFirst) {
  ChildProcess first = StartTrayWatch(kClosingArguments);
  WaitForDockedIcon();
  ChildProcess second = StartTrayWatch(kClosingArguments);
  // The second instance ends with status 3, while the first keeps running with its docked icon.
  EXPECT_EQ(second.WaitFor(10s), 3);
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(DockedIcon());
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class TrayRefusalTest : public TrayDesktopTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TrayRefusalTest, EndsAtOnceWithoutAnIcon) {
  // notes.txt gives the NotAResourceModule case a file that exists but is not a program.
  sysroot_.WriteFile("opt/lanchuan/notes.txt", "not a program\n");
  ChildProcess tray = StartTrayWatch(GetParam().args);
  // Status 2 marks arguments that ParseCommandLine refuses, and 4 marks a main program or icon
  // that cannot be loaded.
  EXPECT_EQ(tray.WaitFor(10s), GetParam().exitCode);
  EXPECT_FALSE(desktop_.FindWindow(kIconClass));
  EXPECT_EQ(Launched(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TrayRefusalTest,
    ::testing::Values(RefusalCase{"FourArguments", {"bankassist", "103", "102", "128"}, 2},
                      RefusalCase{"SixArguments", {"bankassist", "103", "102", "128", "1", "1"}, 2},
                      RefusalCase{"MainProgramOutsideItsFolder", {"../../bin/sh", "103", "102", "128", "1"}, 2},
                      RefusalCase{"NotAResourceModule", {"notes.txt", "103", "102", "128", "1"}, 4},
                      RefusalCase{"MissingMainProgram", {"absent", "103", "102", "128", "1"}, 4},
                      RefusalCase{"NoSuchIcon", {"bankassist", "103", "102", "999", "1"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayDesktopTest, LogonStartWithACheckDueStartsTabOneAfterFiveSeconds) {
  StoreDueCheckSettings();
  ChildProcess tray = StartTrayWatch(kLogonArguments);
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(Launched(), "") << "started before the log-on wait was over";
  // After the wait, traywatch starts tab 1 by itself, ends with status 0 and leaves no icon.
  EXPECT_EQ(tray.WaitFor(10s), 0);
  EXPECT_TRUE(WaitUntil([&] { return Launched() == "1\n"; }, 5s)) << Launched();
  EXPECT_FALSE(DockedIcon());
}

TEST_F(TrayDesktopTest, StartedByTheMainProgramNeverStartsItByItself) {
  StoreDueCheckSettings();
  ChildProcess tray = StartTrayWatch(kClosingArguments);
  WaitForDockedIcon();
  // 6.5 s is past the five-second log-on wait, yet with a start flag of 1 a due check must start
  // nothing.
  std::this_thread::sleep_for(6500ms);
  EXPECT_TRUE(tray.Running());
  EXPECT_EQ(Launched(), "");
}

}  // namespace
}  // namespace Vantrel::Testing
