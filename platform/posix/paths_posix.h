// POSIX backend only: facts about the user behind an elevated process, shared
// by the backend files that create the desktop user's files.
#pragma once

namespace Vantrel::Paths {

// The uid of the user who elevated us (sudo, pkexec), or -1 when we are not
// root on someone's behalf.
long InvokingUid();

}  // namespace Vantrel::Paths
