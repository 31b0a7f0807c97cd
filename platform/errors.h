// The one translation of the operating system's native error numbers into the
// system's Windows error numbers, so portable code keeps its rules in the
// terms the Windows functions answer with.
//
// Threads: any.
#pragma once
#include "platform/winerror.h"

namespace Vantrel::Platform {

// A POSIX errno value as a Windows error number: 0 stays ERROR_SUCCESS;
// numbers without a closer Windows counterpart become ERROR_GEN_FAILURE.
LSTATUS ErrorFromErrno(int error);

}  // namespace Vantrel::Platform
