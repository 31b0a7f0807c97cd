// Requests from the system to end the program (the session ends, the user
// or a supervisor asks it to stop), delivered on the main thread's loop so
// that the program can end its run in order.
#pragma once
#include <functional>

namespace Vantrel::Platform {

// From now on `handler` runs on the main thread (at its next loop
// iteration) whenever the system asks the program to end. Threads: main
// thread only; call once.
void OnTerminationRequest(std::function<void()> handler);

}  // namespace Vantrel::Platform
