// The settings shared by two processes: concurrent writers lose nothing, and
// a writer killed in the middle leaves every committed value readable.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bankassist/app/settings.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Testing {
namespace {

// Starts the separate settings writer program through the shell and checks the shared profile
// afterwards from this process. WriterCommand builds the command from a value name prefix, a write
// count and an optional progress file. LastCommitted reads the index on the last complete line of
// that file. In the first test two writers run at once, and every value from both must be present.
// In the second, each writer is killed with SIGKILL once it has reported enough progress. Every
// value it reported must still read back, and writes through the main program's settings must
// still succeed without messages.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string WriterCommand(const std::string& prefix, long count, const std::string& progress = "") {
  std::string command = Quoted(SETTINGS_WRITER) + " " + prefix + " " + std::to_string(count);
  if (!progress.empty()) command += " " + Quoted(progress);
  return command;
}

// The last index a writer reported as committed, or -1.
long LastCommitted(const std::string& progressFile) {
  std::ifstream in(progressFile);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  size_t end = text.rfind('\n');
  if (end == std::string::npos) return -1;
  // The search starts just before the final newline to find the previous one, so any text after
  // the last newline is ignored. For "0\n1\n2" this gives 1.
  size_t start = text.rfind('\n', end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return std::stol(text.substr(start, end - start));
}

// Every value <prefix>0 .. <prefix>last holds its index.
void ExpectAllPresent(const std::string& prefix, long last) {
  const auto& settings = TrayCompanionSettings();
  long missing = 0;
  for (long i = 0; i <= last; ++i) {
    std::wstring name = Text::FromUtf8(prefix) + std::to_wstring(i);
    // -1 is returned for an absent value and never equals an index, since indexes start at 0, so
    // it counts as missing.
    if (settings.GetProfileInt(kSettingsSection, name, -1) != i) ++missing;
  }
  EXPECT_EQ(missing, 0) << prefix << " values lost of " << last + 1;
}

TEST(SettingsProcessTest, TwoProcessesWritingAtOnceLoseNothing) {
  TempSysroot sysroot;
  constexpr long kWrites = 10000;
  // Each slot stays -1 until its thread stores the std::system status.
  int results[2] = {-1, -1};
  std::thread first([&] { results[0] = std::system(WriterCommand("First", kWrites).c_str()); });
  std::thread second([&] { results[1] = std::system(WriterCommand("Second", kWrites).c_str()); });
  first.join();
  second.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  ExpectAllPresent("First", kWrites - 1);
  ExpectAllPresent("Second", kWrites - 1);
}

TEST(SettingsProcessTest, AWriterKilledMidWriteLeavesEveryCommittedValue) {
  TempSysroot sysroot;
  // Several kills land at different points of a write.
  for (int round = 0; round < 3; ++round) {
    std::string prefix = "Killed" + std::to_string(round) + "_";
    std::string progress = sysroot / (prefix + "progress");
    std::string pidFile = sysroot / (prefix + "pid");
    std::thread writer([&] {
      // exec keeps the shell's pid, so the pid file names the writer itself.
      std::string command = "echo $$ > " + Quoted(pidFile) + "; exec " +
                            WriterCommand(prefix, 100000000, progress);
      std::system(command.c_str());
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Targets of 200, 350 and 500 put each kill later in the writer's run.
    long target = 200 + 150 * round;
    // This polls every 5 ms and gives up after 60 seconds, and the assertion below then reports a
    // writer that never reached the target.
    while (LastCommitted(progress) < target && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::system(("kill -KILL $(cat " + Quoted(pidFile) + ")").c_str());
    writer.join();

    long last = LastCommitted(progress);
    ASSERT_GE(last, target) << "the writer did not get going";
    ::testing::internal::CaptureStderr();
    ExpectAllPresent(prefix, last);
    EXPECT_TRUE(MainProgramSettings().WriteProfileInt(kSettingsSection, L"AfterKill", round));
    EXPECT_EQ(MainProgramSettings().GetProfileInt(kSettingsSection, L"AfterKill", -1), round);
    // No message may appear on standard error while reading or writing after the kill.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

}  // namespace
}  // namespace Vantrel::Testing
