// The main thread's event loop: the one place where other threads hand work
// to the main (UI) thread. On Linux it is the GLib main context.
#pragma once
#include <functional>

namespace Vantrel::Platform {

// Records the calling thread as the main thread. Call once, first thing in
// main(), before any other thread exists.
void InitMainThread();
// Threads: any.
bool IsMainThread();

// Queues `task` to run on the main thread at its next loop iteration; tasks
// run in the order posted. Threads: any.
void PostToMainThread(std::function<void()> task);
// Posts a quit message to the main thread (never to the calling thread).
// Threads: any.
void PostQuit();

// Waits for the next event of the main thread and dispatches it, as
// GetMessage plus DispatchMessage do. Returns false when the event was a quit
// message. Threads: main thread only; may be called re-entrantly from inside
// a dispatched task (a thread waiting for the page keeps serving).
bool WaitAndDispatchOne();
// Dispatches whatever is ready without waiting; returns false when a quit
// message was among it. Threads: main thread only.
bool DispatchPending();

}  // namespace Vantrel::Platform
