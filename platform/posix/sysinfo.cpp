// POSIX backend of platform/sysinfo.h: may use uname and the process's ids.
#include "platform/sysinfo.h"

#include <sys/utsname.h>

namespace Vantrel::Platform {

uint16_t NativeProcessorArchitecture() {
  utsname names{};
  if (uname(&names) != 0) return PROCESSOR_ARCHITECTURE_UNKNOWN;
  return ArchitectureFromMachineName(names.machine);
}

// Root's rights are always apart from the desktop user's here.
bool SeparatesDesktopUserRights() { return true; }

// No file-system redirection exists on this system.
int32_t DisableFileSystemRedirection() { return 0; }
int32_t RevertFileSystemRedirection() { return 0; }

}  // namespace Vantrel::Platform
