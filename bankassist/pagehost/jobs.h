// The job queue and the job thread: asynchronous commands run one after
// another on a single thread, started when work arrives and ending when the
// queue is empty. One lock guards the queue and the thread marker; it is
// never held while a job runs.
#pragma once

namespace Vantrel::Model {

class IThreadParameter {
 public:
  virtual ~IThreadParameter() = default;
  virtual void Run() = 0;
  // Destroys the job.
  virtual void Release() = 0;
};

// Hands `job` over: the job thread calls Run and then Release. Starts the job
// thread when none runs; if it cannot start, the job stays queued and the
// next submission tries again. Threads: any.
void SubmitThreadJob(IThreadParameter* job);

}  // namespace Vantrel::Model
