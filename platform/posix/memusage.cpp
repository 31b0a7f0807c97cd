// POSIX backend of platform/memusage.h: getrusage.
#include "platform/memusage.h"

#include <sys/resource.h>

namespace Vantrel::Platform {

uint64_t PeakResidentBytes() {
  struct rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // Linux counts kilobytes
}

}  // namespace Vantrel::Platform
