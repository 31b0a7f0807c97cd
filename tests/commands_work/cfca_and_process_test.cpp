// The "cfca" group's carried CA certificates in the system stores, and the
// program an installed item starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bankassist/commands/item_paths.h"
#include "bankassist/commands/run_checkfix.h"
#include "bankassist/system/cert_stores.h"
#include "platform/certstore.h"
#include "platform/process.h"
#include "tests/commands_work/work_fixture.h"
#include "tests/system/test_certificate.h"

namespace Vantrel::Testing {
namespace {

using UI::Variant;

// A single "cfca" group with one entry, "chain", whose own check the last test controls.
const char* kCfcaConfig = R"(<checkitems><config type="cfca"><entry>chain</entry></config></checkitems>)";

// Two generated certificates are keyed by the names the service is asked for. Each request is
// counted, so tests can prove a certificate is only loaded when it must be added. An unknown name
// gets an empty vector, which operator[] inserts.
class CarriedCertificates : public ::testing::Test {
 protected:
  void SetUp() override {
    carried[L"CFCA_GT_CA"] = MakeCertificate({{"C", "CN"}, {"O", "CFCA"}, {"CN", "CFCA GT CA"}});
    carried[L"CFCA_OCA2"] = MakeCertificate({{"C", "CN"}, {"O", "CFCA"}, {"CN", "CFCA OCA2"}});
    bench.services.carriedCertificate = [this](std::wstring_view name) {
      ++loads;
      return carried[std::wstring(name)];
    };
  }
  // checkOnly true runs only the check; false runs the fix.
  Variant RunCfca(bool checkOnly) {
    Variant result;
    RunCheckFix(bench.services, &bench.host, result, Variant::Text(L"cfca"), checkOnly);
    return result;
  }
  // Searches the named system store by subject string; S_OK means a match was found.
  static bool Stored(const wchar_t* store, const wchar_t* subject) {
    return System::FindCertificate(subject, System::kMatchSubjectString, Cert::OpenSystemStore(store)) == S_OK;
  }

  TempSysroot sysroot;
  WorkBench bench{kCfcaConfig};
  std::map<std::wstring, std::vector<uint8_t>> carried;
  int loads = 0;
};

// A check neither adds nor loads anything.
TEST_F(CarriedCertificates, CheckIsFalseWhileTheyAreMissingAndAddsNothing) {
  EXPECT_EQ(RunCfca(true), Variant::Bool(false));
  EXPECT_FALSE(Stored(L"ROOT", L"CFCA GT CA"));
  EXPECT_EQ(loads, 0);
}

// The GT CA certificate goes only to ROOT and OCA2 only to CA. After that, both check and fix pass
// without loading either certificate again.
TEST_F(CarriedCertificates, FixAddsBothToTheirStoresThenTheCheckPasses) {
  EXPECT_EQ(RunCfca(false), Variant::Bool(true));
  EXPECT_TRUE(Stored(L"ROOT", L"CFCA GT CA"));
  EXPECT_TRUE(Stored(L"CA", L"CFCA OCA2"));
  EXPECT_FALSE(Stored(L"ROOT", L"CFCA OCA2"));
  EXPECT_EQ(RunCfca(true), Variant::Bool(true));
  loads = 0;
  EXPECT_EQ(RunCfca(false), Variant::Bool(true));  // present already: nothing loaded again
  EXPECT_EQ(loads, 0);
}

// An empty certificate makes the fix false, yet the other certificate is still added; one failure
// does not undo the other add.
TEST_F(CarriedCertificates, AFailedAddMakesTheFixFalse) {
  carried[L"CFCA_OCA2"].clear();  // the program lacks the resource
  EXPECT_EQ(RunCfca(false), Variant::Bool(false));
  EXPECT_TRUE(Stored(L"ROOT", L"CFCA GT CA"));
}

// After a successful fix, a failing "chain" entry alone still makes the group's check false.
TEST_F(CarriedCertificates, TheGroupsOwnCheckCounts) {
  RunCfca(false);
  bench.kinds["cfca"].checks["chain"] = -2;
  EXPECT_EQ(RunCfca(true), Variant::Bool(false));
}

// ---- Item programs.

class ItemProcess : public ::testing::Test {
 protected:
  // Each start of the script appends one line to the log, and mode 0755 makes it executable.
  void SetUp() override {
    program = sysroot / "opt/bank/Helper";
    sysroot.WriteFile("opt/bank/Helper", "#!/bin/sh\necho started >> " + (sysroot / "opt/bank/log") + "\n");
    chmod(program.c_str(), 0755);
  }
  // How many times the program started, after giving a start time to happen.
  int Starts() {
    // Polls up to 50 × 20 ms, one second, for the log to appear, then counts its lines. It returns
    // 0 if nothing started in that time.
    for (int i = 0; i < 50 && sysroot.ReadFile("opt/bank/log").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string log = sysroot.ReadFile("opt/bank/log");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }

  TempSysroot sysroot;
  std::string program;
};

// Paths are separated by '|', and the first one, which does not exist, is skipped.
TEST_F(ItemProcess, TheFirstExistingPathOfTheListIsStarted) {
  EXPECT_TRUE(StartItemProcess(sysroot / "opt/none|" + program));
  EXPECT_EQ(Starts(), 1);
}

// An empty list, and a list holding only a missing path and empty entries, both return false.
TEST_F(ItemProcess, NothingExistingOrAnEmptyListStartsNothing) {
  EXPECT_FALSE(StartItemProcess(""));
  EXPECT_FALSE(StartItemProcess(sysroot / "opt/none||"));
}

TEST_F(ItemProcess, AProgramAlreadyRunningIsNotStartedAgain) {
  // `sleep` keeps running under its own program path.
  const std::string sleeper = sysroot / "opt/bank/Sleeper";
  // A copy of sleep under the sysroot gives a program path that is unique to this test. The loop
  // below waits up to one second for ListProcessImages to report that path.
  ASSERT_EQ(std::system(("cp /bin/sleep " + sleeper).c_str()), 0);
  auto running = Platform::ChildProcess::Start(Text::FromUtf8(sleeper + " 30"));
  ASSERT_TRUE(running);
  bool seen = false;
  for (int i = 0; i < 50 && !seen; ++i) {
    for (const auto& [id, image] : ListProcessImages()) seen = seen || image == Text::FromUtf8(sleeper);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(seen);
  std::string upper = sleeper;
  // "Sleeper" is seven characters. A real executable script sits at the upper-case path, so if the
  // running copy were not matched the script would run and write to the log. StartItemProcess
  // still returns true, and the log stays empty after 200 ms.
  upper.replace(upper.size() - 7, 7, "SLEEPER");  // compared without regard to case
  sysroot.WriteFile("opt/bank/SLEEPER", "#!/bin/sh\necho started >> " + (sysroot / "opt/bank/log") + "\n");
  chmod(upper.c_str(), 0755);
  EXPECT_TRUE(StartItemProcess(upper));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(sysroot.ReadFile("opt/bank/log"), "");
  running->Kill();
}

// Some process image in the list must contain the test program's own name.
TEST(ProcessImages, ListsThisProcessUnderItsProgram) {
  auto images = ListProcessImages();
  ASSERT_FALSE(images.empty());
  bool found = false;
  for (const auto& [id, image] : images) found = found || image.find(L"commands_work_tests") != std::wstring::npos;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace Vantrel::Testing
