// The main program as a process: one copy per user session, a killed copy
// blocking nobody, and the tray companion started at the end of a run unless
// the user chose to close everything.
//
// Each test installs a copy of the program in a folder of its own, beside a
// stand-in tray companion that records its arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bankassist/app/app.h"
#include "bankassist/app/settings.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VANTREL_BROWSER", "none", 1);
    folder_ = sysroot_.path() + "/opt/bank";
    fs::create_directories(folder_);
    fs::copy_file(BANKASSIST_PATH, folder_ + "/bankassist");
    fs::copy_file(UKEYPROBE_PATH, folder_ + "/" + fs::path(UKEYPROBE_PATH).filename().string());
    // The stand-in companion records its arguments, then stays a moment as
    // the real one stays in the notification area.
    record_ = sysroot_.path() + "/traywatch.args";
    std::ofstream(folder_ + "/traywatch")
        << "#!/bin/sh\necho \"$AppPath\" > " << sysroot_.path() << "/traywatch.apppath\n"
        << "echo \"$@\" > " << record_ << ".tmp\nmv " << record_ << ".tmp " << record_
        << "\nsleep 2\n";
    fs::permissions(folder_ + "/traywatch", fs::perms::owner_all);
  }

  std::unique_ptr<Platform::ChildProcess> Start(const std::wstring& arguments = L"") {
    auto child = Platform::ChildProcess::Start(
        L"\"" + Text::FromUtf8(folder_) + L"/bankassist\"" + arguments);
    EXPECT_TRUE(child);
    return child;
  }

  // True once some process holds the program's single-instance lock.
  static bool LockHeld() {
    Platform::NamedMutex::Status status;
    auto probe = Platform::NamedMutex::Create(kSingleInstanceMutexName, &status);
    return status == Platform::NamedMutex::Status::AlreadyExists;
  }
  bool WaitUntilLocked() {
    fs::path lockFile = sysroot_.path() + "/run/user/" +
                        Text::ToUtf8(kSingleInstanceMutexName) + ".lock";
    for (int i = 0; i < 1000; ++i) {
      if (fs::exists(lockFile) && LockHeld()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  std::optional<std::string> WaitForTrayRecord(std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms)) {
      if (!fs::exists(record_)) continue;
      std::ifstream in(record_);
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    }
    return std::nullopt;
  }
  // Ends a run the ordinary way and waits for the process.
  static void EndRun(Platform::ChildProcess& program) {
    program.Terminate();
    EXPECT_TRUE(program.WaitForExit(10000).has_value());
  }

  Testing::TempSysroot sysroot_;
  std::string folder_, record_;
};

TEST_F(InstalledProgram, SecondCopyEndsSilentlyAndLeavesTheFirstRunning) {
  auto first = Start();
  ASSERT_TRUE(WaitUntilLocked());
  auto second = Start(L" 2");
  EXPECT_TRUE(second->WaitForExit(10000).has_value());
  EXPECT_FALSE(first->WaitForExit(200).has_value());
  EXPECT_FALSE(WaitForTrayRecord(500ms)) << "the refused copy started the tray companion";
  EXPECT_TRUE(LockHeld());
  EndRun(*first);
}

TEST_F(InstalledProgram, KilledCopyLeavesNoLockBehind) {
  auto killed = Start();
  ASSERT_TRUE(WaitUntilLocked());
  killed->Kill();
  ASSERT_TRUE(killed->WaitForExit(10000).has_value());
  EXPECT_FALSE(LockHeld());

  auto next = Start();
  ASSERT_TRUE(WaitUntilLocked());
  EXPECT_FALSE(next->WaitForExit(200).has_value());
  EndRun(*next);
}

TEST_F(InstalledProgram, TrayCompanionDoesNotKeepTheLock) {
  auto first = Start();
  ASSERT_TRUE(WaitUntilLocked());
  EndRun(*first);
  ASSERT_TRUE(WaitForTrayRecord(5000ms));  // and it stays a moment
  EXPECT_FALSE(LockHeld());
  // The program's folder reached it as AppPath, set at start-up.
  EXPECT_EQ(sysroot_.ReadFile("traywatch.apppath"), folder_ + "\n");
}

struct CloseToTrayCase {
  const char* name;
  std::optional<int32_t> closeToTray;  // nothing: the value is absent
  bool trayStarted;
};

class CloseToTrayTest : public InstalledProgram,
                        public ::testing::WithParamInterface<CloseToTrayCase> {};

TEST_P(CloseToTrayTest, DecidesWhetherTheTrayCompanionStarts) {
  if (GetParam().closeToTray) {
    CSettingsProfile settings(kSettingsRegistryKey, kSettingsProfileName,
                              CSettingsProfile::Access::ReadWrite);
    ASSERT_TRUE(settings.WriteProfileInt(kSettingsSection, L"CloseToTray", *GetParam().closeToTray));
  }
  auto program = Start();
  ASSERT_TRUE(WaitUntilLocked());
  EndRun(*program);
  auto record = WaitForTrayRecord(GetParam().trayStarted ? 5000ms : 1000ms);
  if (GetParam().trayStarted) {
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, "bankassist 103 102 128 1\n");
  } else {
    EXPECT_FALSE(record);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, CloseToTrayTest,
                         ::testing::Values(CloseToTrayCase{"Absent", std::nullopt, true},
                                           CloseToTrayCase{"Zero", 0, true},
                                           CloseToTrayCase{"One", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantrel
