/*
 * Runs the main thread's event loop under an atomic running flag that any thread may clear;
 * EndMainLoop also posts a quit message, so a blocked wait returns.
 */
#include "bankassist/app/main_loop.h"

#include <atomic>

#include "platform/mainloop.h"

namespace Vantrel {
namespace {
std::atomic<bool> g_running{true};
}

void RunMainLoop() {
  while (g_running.load()) {
    if (!Platform::WaitAndDispatchOne()) break;
  }
}

bool IsRunning() { return g_running.load(); }

void EndMainLoop() {
  g_running.store(false);
  Platform::PostQuit();
}

void ResetRunningFlag() { g_running.store(true); }

}  // namespace Vantrel
