// Linux backend of platform/mainloop_signals.h: may use GLib and POSIX
// signal numbers. SIGTERM, SIGINT and SIGHUP are the requests to end.
#include "platform/mainloop_signals.h"

#include <glib-unix.h>
#include <signal.h>

#include <utility>

namespace Vantrel::Platform {
namespace {

gboolean OnSignal(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void OnTerminationRequest(std::function<void()> handler) {
  // Lives as long as the process: the sources keep pointing at it.
  auto* kept = new std::function<void()>(std::move(handler));
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, OnSignal, kept);
}

}  // namespace Vantrel::Platform
