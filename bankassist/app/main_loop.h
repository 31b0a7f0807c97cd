// The program's own message loop and the flag that keeps it running.
#pragma once

namespace Vantrel {

// Runs the main thread's events while the running flag is set, until a quit
// message arrives. The flag is tested before each wait, so clearing it
// takes effect with the next event. Threads: main thread only.
void RunMainLoop();

// Threads: any.
bool IsRunning();
// Clears the running flag and posts a quit message to the main thread (not
// to the caller's thread). Threads: any.
void EndMainLoop();
// Sets the flag again for a new loop (tests, a later run). Threads: main.
void ResetRunningFlag();

}  // namespace Vantrel
