// Facts about the machine the program runs on. Each answer is the real fact
// of the running system, expressed in the numbers the system's own logic
// uses (Windows processor architecture numbers).
//
// Threads: any.
#pragma once
#include <cstdint>
#include <string_view>

namespace Vantrel::Platform {

// Processor architectures as Windows numbers them.
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_ARM = 5;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_IA64 = 6;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_AMD64 = 9;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_ARM64 = 12;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

// The machine's native architecture (what the kernel runs, not what this
// process was built for).
uint16_t NativeProcessorArchitecture();
// A kernel's machine name ("x86_64", "i686", "aarch64", ...) as an
// architecture number; PROCESSOR_ARCHITECTURE_UNKNOWN for names not known.
uint16_t ArchitectureFromMachineName(std::string_view machine);

// True when the system keeps the rights of an elevated program apart from
// those of the desktop user, so that a program can be started with the
// desktop user's rights instead of its own (Windows from Vista on).
bool SeparatesDesktopUserRights();

// Switching off and back on the file-system redirection of a 32-bit process
// on a 64-bit system. Returns the system call's result, or 0 when the process
// is not redirected. Not nestable; not for two threads at once.
int32_t DisableFileSystemRedirection();
int32_t RevertFileSystemRedirection();

}  // namespace Vantrel::Platform
