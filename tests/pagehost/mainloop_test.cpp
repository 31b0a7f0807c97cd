// The main thread's loop: order of posted work, quit messages, and a task
// that keeps the loop turning while it waits.
#include "platform/mainloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Vantrel::Platform {
namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMainThread();
    while (!DispatchPending()) {
    }
  }
};

TEST_F(MainLoopTest, TasksFromOtherThreadsRunOnMainThreadInPostOrder) {
  std::vector<int> seen;
  bool allOnMain = true;
  std::thread poster([&] {
    EXPECT_FALSE(IsMainThread());
    for (int i = 0; i < 100; ++i)
      PostToMainThread([&, i] {
        allOnMain = allOnMain && IsMainThread();
        seen.push_back(i);
      });
    PostQuit();
  });
  while (WaitAndDispatchOne()) {
  }
  poster.join();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_TRUE(allOnMain);
}

TEST_F(MainLoopTest, QuitIsDeliveredInOrderAndOnlyOnce) {
  int ran = 0;
  PostToMainThread([&] { ++ran; });
  PostQuit();
  PostToMainThread([&] { ++ran; });
  EXPECT_TRUE(WaitAndDispatchOne());
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(WaitAndDispatchOne());
  EXPECT_TRUE(DispatchPending());
  EXPECT_EQ(ran, 2);
}

TEST_F(MainLoopTest, TaskWaitingInsideTheLoopKeepsServingAndSeesTheQuit) {
  std::atomic<bool> answered{false};
  bool innerSawQuit = false;
  bool outerAfterInner = true;
  PostToMainThread([&] {
    // Waits like a thread inside SendMessageW: another thread's task still runs.
    std::thread helper([&] {
      PostToMainThread([&] { answered = true; });
      PostQuit();
    });
    while (!answered) ASSERT_TRUE(WaitAndDispatchOne());
    innerSawQuit = !WaitAndDispatchOne();
    helper.join();
  });
  outerAfterInner = WaitAndDispatchOne();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(innerSawQuit);
  EXPECT_TRUE(outerAfterInner);  // the outer dispatch was a task, not the quit
}

TEST_F(MainLoopTest, DispatchPendingReportsQuitAmongReadyWork) {
  PostToMainThread([] {});
  PostQuit();
  EXPECT_FALSE(DispatchPending());
  EXPECT_TRUE(DispatchPending());
}

}  // namespace
}  // namespace Vantrel::Platform
