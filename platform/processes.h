// The processes running on the machine and the state of its network, as
// the built-in checks and the item processes ask for them.
//
// Threads: any; no state.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Vantrel::Platform {

// Process id to the full path of the process's program file; a process whose
// program cannot be read (another user's, a kernel thread) maps to
// "<unknown>". Empty when the process list itself cannot be read.
std::map<int64_t, std::wstring> RunningProcessImages();

// True when some network interface other than the loopback one is up, the
// way the system reports a connection to a network.
bool IsNetworkConnected();

}  // namespace Vantrel::Platform
