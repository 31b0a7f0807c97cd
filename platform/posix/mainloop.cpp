// Linux backend of platform/mainloop.h: may use GLib and POSIX only.
//
// Posted tasks and quit messages share one FIFO queue, drained one entry per
// dispatch by a GSource on the default GLib main context, so they keep the
// order they were posted in and interleave with GTK's own events. The source
// may recurse: a task that waits for something keeps the loop turning through
// WaitAndDispatchOne, as a Windows thread does inside SendMessageW.
#include "platform/mainloop.h"

#include <glib.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace Vantrel::Platform {
namespace {

struct Message {
  bool quit = false;
  std::function<void()> task;
};

std::mutex g_queueLock;
std::deque<Message> g_queue;           // guarded by g_queueLock
std::atomic<std::thread::id> g_mainThread{};
GSource* g_source = nullptr;           // created once, never freed
std::once_flag g_sourceOnce;
bool g_quitDispatched = false;         // main thread only

bool QueueHasMessages() {
  std::lock_guard lock(g_queueLock);
  return !g_queue.empty();
}

gboolean SourcePrepare(GSource*, gint* timeout) {
  *timeout = -1;
  return QueueHasMessages();
}

gboolean SourceCheck(GSource*) { return QueueHasMessages(); }

gboolean SourceDispatch(GSource*, GSourceFunc, gpointer) {
  Message message;
  {
    std::lock_guard lock(g_queueLock);
    if (g_queue.empty()) return G_SOURCE_CONTINUE;
    message = std::move(g_queue.front());
    g_queue.pop_front();
  }
  if (message.quit) {
    g_quitDispatched = true;
  } else if (message.task) {
    message.task();
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs g_sourceFuncs = {SourcePrepare, SourceCheck, SourceDispatch, nullptr, nullptr,
                              nullptr};

void EnsureSource() {
  std::call_once(g_sourceOnce, [] {
    g_source = g_source_new(&g_sourceFuncs, sizeof(GSource));
    g_source_set_can_recurse(g_source, TRUE);
    g_source_set_priority(g_source, G_PRIORITY_DEFAULT);
    g_source_attach(g_source, nullptr);
  });
}

void Post(Message message) {
  EnsureSource();
  {
    std::lock_guard lock(g_queueLock);
    g_queue.push_back(std::move(message));
  }
  g_main_context_wakeup(nullptr);
}

// Runs one blocking or non-blocking iteration and tells whether a quit
// message was dispatched in it. Nested calls keep their own answer.
struct IterationResult {
  bool dispatched;
  bool quit;
};

IterationResult Iterate(bool mayBlock) {
  EnsureSource();
  bool outer = g_quitDispatched;
  g_quitDispatched = false;
  bool dispatched = g_main_context_iteration(nullptr, mayBlock ? TRUE : FALSE);
  bool quit = g_quitDispatched;
  g_quitDispatched = outer;
  return {dispatched != FALSE, quit};
}

}  // namespace

void InitMainThread() {
  g_mainThread.store(std::this_thread::get_id());
  EnsureSource();
}

bool IsMainThread() { return g_mainThread.load() == std::this_thread::get_id(); }

void PostToMainThread(std::function<void()> task) {
  Post(Message{false, std::move(task)});
}

void PostQuit() { Post(Message{true, {}}); }

bool WaitAndDispatchOne() {
  for (;;) {
    IterationResult result = Iterate(true);
    if (result.quit) return false;
    if (result.dispatched) return true;
  }
}

bool DispatchPending() {
  for (;;) {
    IterationResult result = Iterate(false);
    if (result.quit) return false;
    if (!result.dispatched) return true;
  }
}

}  // namespace Vantrel::Platform
