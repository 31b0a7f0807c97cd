// PLACEHOLDER until the page host is wired in: the run has no window yet.
// It lasts until a quit message arrives (a request of the system to end the
// program posts one), then the shutdown runs as after a closed window.
#include "bankassist/app/app.h"
#include "bankassist/app/main_loop.h"

namespace Vantrel {

void RunWindowStep(CDovraneApp&) { RunMainLoop(); }

}  // namespace Vantrel
