// Starting command lines and opening addresses in the desktop's browser,
// with real child processes and a recorder script standing in for the
// browser.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bankassist/app/process_helpers.h"
#include "platform/process.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel {
namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& text) { return Text::FromUtf8(text); }

struct ExitCase {
  const char* name;
  std::wstring commandLine;
  int32_t expected;
};

class RunCommandLineExitTest : public ::testing::TestWithParam<ExitCase> {};

// The second argument asks RunCommandLine to wait. The result is then the child's exit code, or
// 128 plus the signal number if a signal killed it, or -1 if the line could not be run.
TEST_P(RunCommandLineExitTest, WaitsAndReturnsTheExitCode) {
  EXPECT_EQ(RunCommandLine(GetParam().commandLine, true, false), GetParam().expected);
}

// The 15-character prefix "sh -c \"exit 4\" " plus 504 x's makes a line of exactly 519 characters,
// which runs and exits 4; one more character gives -1. In "QuotedArgumentsArriveWhole", sh gets x
// as $0 and "a b" as $1, and exits 0 only if $1 arrived as one argument containing the blank.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunCommandLineExitTest,
    ::testing::Values(
        ExitCase{"Success", L"/bin/true", 0},
        ExitCase{"ExitCode", L"/bin/sh -c \"exit 7\"", 7},
        ExitCase{"FoundOnPath", L"sh -c \"exit 3\"", 3},
        ExitCase{"QuotedArgumentsArriveWhole", L"sh -c \"test \\\"$1\\\" = 'a b'\" x \"a b\"", 0},
        ExitCase{"KilledBySignal", L"sh -c \"kill -9 $$\"", 128 + 9},
        ExitCase{"MissingProgram", L"/nonexistent/program", -1},
        ExitCase{"NotExecutable", L"/etc/hostname", -1},
        ExitCase{"EmptyLine", L"", -1},
        ExitCase{"LongestAllowed", L"sh -c \"exit 4\" " + std::wstring(519 - 15, L'x'), 4},
        ExitCase{"OneCharacterTooLong", L"sh -c \"exit 4\" " + std::wstring(520 - 15, L'x'), -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Without waiting, the call returns 0 at once. The four-second bound is shorter than the child's
// five-second sleep, which shows the call did not wait, and the child's exit code 9 is never seen.
TEST(RunCommandLineTest, WithoutWaitingReturnsZeroWhileItRuns) {
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RunCommandLine(L"sh -c \"sleep 5; exit 9\"", false, false), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

// WaitForExit(50) returning no value means the child is still running. After Kill the status is
// 128+9, and a second Kill fails because the process has already been waited for.
TEST(ChildProcessTest, KillEndsARunningProcess) {
  auto child = Platform::ChildProcess::Start(L"sleep 30");
  ASSERT_TRUE(child);
  EXPECT_FALSE(child->WaitForExit(50).has_value());
  EXPECT_TRUE(child->Kill());
  EXPECT_EQ(child->WaitForExit(5000), 128 + 9);
  EXPECT_FALSE(child->Kill());  // already reaped
}

// A folder with a recorder script that writes its argument count and each
// argument on a line of its own.
class BrowserFixture : public ::testing::Test {
 protected:
  // Saves BROWSER and PATH before any test changes them, so TearDown can restore or unset them.
  // The recorder writes a .tmp file and renames it, so WaitForRecord never sees a half-written
  // record.
  void SetUp() override {
    SaveVariable("BROWSER");
    SaveVariable("PATH");
    folder_ = sysroot_.path() + "/browser";
    fs::create_directories(folder_);
    record_ = folder_ + "/record.txt";
    recorder_ = folder_ + "/recorder";
    std::ofstream(recorder_) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > "
                             << record_ << ".tmp\nmv " << record_ << ".tmp " << record_ << "\n";
    // The script must be executable to be started directly as a browser.
    fs::permissions(recorder_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  }
  // Puts each saved variable back, or unsets it if it was not set before, so one test's BROWSER or
  // PATH does not leak into the next.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void SaveVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  // Polls for up to about five seconds (500 × 10 ms). If the record never appears, the text read
  // back lacks the expected lines and the caller's comparison fails.
  std::string WaitForRecord() {
    for (int i = 0; i < 500 && !fs::exists(record_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Testing::TempSysroot sysroot_;
  std::string folder_, record_, recorder_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The address holds blanks, quotes, a lookalike option and a trailing backslash. The record must
// show exactly one argument equal to it, so none of these may split or change it on the way
// through OpenInIE.
TEST_F(BrowserFixture, AddressWithBlanksAndQuotesReachesTheBrowserAsOneArgument) {
  setenv("BROWSER", recorder_.c_str(), 1);
  const std::wstring url = L"http://bank.example/a b?q=\"x\" --new-window \\";
  EXPECT_EQ(GetIEPath(), Wide(recorder_));
  EXPECT_EQ(OpenInIE(url), S_OK);
  EXPECT_EQ(WaitForRecord(), "1\n" + Text::ToUtf8(url) + "\n");
}

// A bare name in BROWSER is looked up on PATH and reported as its full path.
TEST_F(BrowserFixture, BrowserFoundOnPathByName) {
  setenv("PATH", folder_.c_str(), 1);
  setenv("BROWSER", "recorder", 1);
  EXPECT_EQ(GetIEPath(), Wide(recorder_));
}

// GetIEPath reports the configured path even though nothing exists there. OpenInIE then fails with
// E_FAIL, because PATH holds no other opener.
TEST_F(BrowserFixture, ConfiguredBrowserMissingAndNoOpenerFailsToStart) {
  setenv("PATH", folder_.c_str(), 1);  // no address opener there
  setenv("BROWSER", "/nonexistent/browser", 1);
  EXPECT_EQ(GetIEPath(), L"/nonexistent/browser");
  EXPECT_EQ(OpenInIE(L"http://bank.example/"), E_FAIL);
}

// With BROWSER unset and no opener on PATH, GetIEPath is empty and OpenInIE returns the
// file-not-found HRESULT the test's name refers to.
TEST_F(BrowserFixture, NoBrowserKnownIsFileNotFound) {
  setenv("PATH", folder_.c_str(), 1);
  unsetenv("BROWSER");
  EXPECT_EQ(GetIEPath(), L"");
  EXPECT_EQ(OpenInIE(L"http://bank.example/"), static_cast<HRESULT>(0x80070002u));
}

// An address of 540 characters (20-character prefix plus 520) is refused with E_FAIL, and the
// recorder never runs, so no record file appears.
TEST_F(BrowserFixture, TooLongAddressFailsToStart) {
  setenv("BROWSER", recorder_.c_str(), 1);
  EXPECT_EQ(OpenInIE(L"http://bank.example/" + std::wstring(520, L'a')), E_FAIL);
  EXPECT_FALSE(fs::exists(record_));
}

// Started as the desktop user, an elevated program's child runs with that
// user's rights. Needs root; "nobody" plays the desktop user.
TEST_F(BrowserFixture, AsDesktopUserDropsRootToTheInvokingUser) {
  // Dropping rights can only be tested when running as root.
  if (std::system("test \"$(id -u)\" = 0") != 0) GTEST_SKIP() << "needs root";
  // Opens up the folders so that uid 65534 can reach and run the recorder and write its record
  // there.
  fs::permissions(sysroot_.path(), fs::perms::owner_all | fs::perms::others_read |
                                       fs::perms::others_exec);
  fs::permissions(folder_, fs::perms::all);
  std::ofstream(recorder_) << "#!/bin/sh\nid -u > " << record_ << ".tmp\nmv " << record_
                           << ".tmp " << record_ << "\n";
  // SUDO_UID gives the invoking user. The third RunCommandLine argument asks to run as that user,
  // and the recorder writes the uid it actually ran with.
  SaveVariable("SUDO_UID");
  setenv("SUDO_UID", "65534", 1);
  EXPECT_EQ(RunCommandLine(Wide(recorder_), true, true), 0);
  EXPECT_EQ(WaitForRecord(), "65534\n");
}

}  // namespace
}  // namespace Vantrel
