// The job queue: jobs run one at a time in submission order on one thread,
// which ends when the queue is empty; a later job starts a new one.
#include "bankassist/pagehost/jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Vantrel::Model {
namespace {

using namespace std::chrono_literals;

thread_local int jobsRunOnThisThread = 0;

struct Record {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> order;
  std::vector<int> earlierJobsOnSameThread;
  int running = 0;
  int maxRunning = 0;
  int released = 0;
};

class RecordingJob : public IThreadParameter {
 public:
  RecordingJob(Record& record, int number) : record_(record), number_(number) {}
  void Run() override {
    {
      std::lock_guard lock(record_.lock);
      record_.maxRunning = std::max(record_.maxRunning, ++record_.running);
    }
    std::this_thread::sleep_for(5ms);
    std::lock_guard lock(record_.lock);
    --record_.running;
    record_.order.push_back(number_);
    record_.earlierJobsOnSameThread.push_back(jobsRunOnThisThread++);
  }
  void Release() override {
    {
      std::lock_guard lock(record_.lock);
      ++record_.released;
    }
    record_.changed.notify_all();
    delete this;
  }

 private:
  Record& record_;
  int number_;
};

void WaitForReleased(Record& record, int count) {
  std::unique_lock lock(record.lock);
  ASSERT_TRUE(record.changed.wait_for(lock, 10s, [&] { return record.released == count; }));
}

void LetTheJobThreadEnd();

TEST(JobQueue, RunsJobsOneAtATimeInOrderOnOneThread) {
  Record record;
  LetTheJobThreadEnd();  // of earlier tests
  for (int i = 0; i < 5; ++i) SubmitThreadJob(new RecordingJob(record, i));
  WaitForReleased(record, 5);
  EXPECT_EQ(record.order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(record.maxRunning, 1);
  EXPECT_EQ(record.earlierJobsOnSameThread, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Long enough for a job thread whose last job was released to find the
// queue empty and end.
void LetTheJobThreadEnd() { std::this_thread::sleep_for(500ms); }

TEST(JobQueue, AJobAfterTheQueueEmptiedRunsOnANewThread) {
  Record record;
  LetTheJobThreadEnd();  // of earlier tests
  SubmitThreadJob(new RecordingJob(record, 1));
  WaitForReleased(record, 1);
  LetTheJobThreadEnd();
  SubmitThreadJob(new RecordingJob(record, 2));
  WaitForReleased(record, 2);
  EXPECT_EQ(record.earlierJobsOnSameThread, (std::vector<int>{0, 0}));
}

TEST(JobQueue, JobsSubmittedFromManyThreadsAllRunOnce) {
  Record record;
  std::vector<std::thread> submitters;
  for (int t = 0; t < 4; ++t)
    submitters.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) SubmitThreadJob(new RecordingJob(record, t * 10 + i));
    });
  for (auto& s : submitters) s.join();
  WaitForReleased(record, 40);
  EXPECT_EQ(record.maxRunning, 1);
  EXPECT_EQ(record.order.size(), 40u);
}

}  // namespace
}  // namespace Vantrel::Model
