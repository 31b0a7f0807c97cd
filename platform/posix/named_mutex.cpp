// POSIX backend of platform/named_mutex.h: may use open, flock and close.
//
// A mutex is an flock on a lock file named after it in the user's runtime
// folder. The kernel drops the lock with the last descriptor, so a holder that
// is killed leaves a file that blocks nobody. The file is never removed:
// removing it would let two processes lock two different files of one name.
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"

namespace Vantrel::Platform {
namespace {

std::string LockFileName(std::wstring_view name) {
  std::string file = Text::ToUtf8(name);
  for (char& c : file)
    if (c == '/' || c == '\\') c = '_';
  if (file.empty() || file == "." || file == "..") file = "_" + file;
  return file + ".lock";
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Create(std::wstring_view name, Status* status) {
  *status = Status::Failed;
  std::string folder = Paths::UserRuntimeDir();
  if (folder.empty() || !Paths::MakeDirs(folder, 0700)) return nullptr;
  std::string path = folder + "/" + LockFileName(name);
  // Read access is all flock needs; readable by all, so that a copy started
  // without root can still take a mutex whose file a root copy created.
  int handle = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (handle < 0) return nullptr;
  int result;
  do {
    result = flock(handle, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    *status = errno == EWOULDBLOCK ? Status::AlreadyExists : Status::Failed;
    close(handle);
    return nullptr;
  }
  *status = Status::Created;
  return std::unique_ptr<NamedMutex>(new NamedMutex(handle));
}

NamedMutex::~NamedMutex() { close(handle_); }

}  // namespace Vantrel::Platform
