// The program's main loop: ended from another thread (as the job thread ends
// a run), and by a cleared running flag.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bankassist/app/main_loop.h"
#include "platform/mainloop.h"

namespace Vantrel {
namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitMainThread();
    Platform::DispatchPending();
    ResetRunningFlag();
  }
};

TEST_F(MainLoopTest, EndedFromAnotherThread) {
  bool taskRan = false;
  std::thread job([&] {
    Platform::PostToMainThread([&] { taskRan = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EndMainLoop();
  });
  RunMainLoop();
  job.join();
  EXPECT_TRUE(taskRan);
  EXPECT_FALSE(IsRunning());
}

TEST_F(MainLoopTest, QuitMessageAloneEndsItWithTheFlagStillSet) {
  Platform::PostQuit();
  RunMainLoop();
  EXPECT_TRUE(IsRunning());
}

TEST_F(MainLoopTest, ClearedFlagTakesEffectWithTheNextEvent) {
  int tasksRun = 0;
  Platform::PostToMainThread([&] {
    ++tasksRun;
    EndMainLoop();
  });
  // Left for a later loop: the first one ends before fetching it.
  Platform::PostToMainThread([&] { ++tasksRun; });
  RunMainLoop();
  EXPECT_EQ(tasksRun, 1);
  Platform::DispatchPending();
}

}  // namespace
}  // namespace Vantrel
