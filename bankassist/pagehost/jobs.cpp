#include "bankassist/pagehost/jobs.h"

#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace Vantrel::Model {
namespace {

// Lives until the process ends: a job thread may still run while the
// program's static objects are destroyed, so the queue never is.
struct JobQueue {
  std::mutex lock;
  std::deque<IThreadParameter*> jobs;
  bool threadRunning = false;  // the job-thread marker
};

JobQueue& Queue() {
  static JobQueue* queue = new JobQueue;
  return *queue;
}

void JobThread() {
  JobQueue& queue = Queue();
  for (;;) {
    IThreadParameter* job;
    {
      std::lock_guard lock(queue.lock);
      if (queue.jobs.empty()) {
        // Cleared under the lock that guards the queue: a job appended from
        // now on starts a new thread.
        queue.threadRunning = false;
        return;
      }
      job = queue.jobs.front();
      queue.jobs.pop_front();
    }
    job->Run();
    job->Release();
  }
}

}  // namespace

void SubmitThreadJob(IThreadParameter* job) {
  if (!job) return;
  JobQueue& queue = Queue();
  std::lock_guard lock(queue.lock);
  queue.jobs.push_back(job);
  if (queue.threadRunning) return;
  try {
    std::thread(JobThread).detach();
    queue.threadRunning = true;
  } catch (const std::system_error&) {
    // Left queued; the next submission tries again.
  }
}

}  // namespace Vantrel::Model
