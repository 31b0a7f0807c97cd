// POSIX backend of platform/filestream.h: descriptors, read, write, fstat.
#include "platform/filestream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/errors.h"

namespace Vantrel::Files {
namespace {

LSTATUS LastError() { return Platform::ErrorFromErrno(errno); }

// New files get the usual mode of user files; the umask narrows it.
constexpr mode_t kNewFileMode = 0644;

}  // namespace

// The moved-from stream holds -1, so its destructor closes nothing.
FileStream::FileStream(FileStream&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

// The self-move guard is needed because Close would otherwise close the descriptor that is about
// to be taken back.
FileStream& FileStream::operator=(FileStream&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

FileStream::~FileStream() { Close(); }

// Any open descriptor is closed first, so a failed Open leaves the stream closed. The attributes
// are not used; write mode creates the file or truncates it.
LSTATUS FileStream::Open(const std::string& path, OpenMode mode, uint32_t /*attributes*/) {
  Close();
  int flags = O_CLOEXEC;
  flags |= mode == OpenMode::ReadExisting ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  // Opening a folder for writing fails with EISDIR, while opening it for reading succeeds and is
  // caught by fstat; both cases report access denied.
  if (fd < 0) return errno == EISDIR ? ERROR_ACCESS_DENIED : LastError();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return ERROR_ACCESS_DENIED;
  }
  handle_ = fd;
  return ERROR_SUCCESS;
}

// Calls fstat every time; on a closed stream the -1 descriptor gives EBADF, which maps to
// ERROR_INVALID_HANDLE.
LSTATUS FileStream::Size(uint64_t* size) const {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) return LastError();
  *size = static_cast<uint64_t>(info.st_size);
  return ERROR_SUCCESS;
}

// Makes a single read: got of 0 with success means end of file, and fewer bytes than capacity does
// not mean end of file.
LSTATUS FileStream::Read(void* buffer, size_t capacity, size_t* got) {
  *got = 0;
  ssize_t n;
  do {
    n = ::read(static_cast<int>(handle_), buffer, capacity);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return LastError();
  *got = static_cast<size_t>(n);
  return ERROR_SUCCESS;
}

// Loops until every byte is written, retrying on EINTR; a write of zero bytes is treated as a
// fault rather than spinning.
LSTATUS FileStream::Write(const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(handle_), next, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) return ERROR_WRITE_FAULT;
    next += n;
    size -= static_cast<size_t>(n);
  }
  return ERROR_SUCCESS;
}

// Closing an already closed stream succeeds; the handle is set to -1 before close, so the stream
// counts as closed whatever close returns.
LSTATUS FileStream::Close() {
  if (handle_ < 0) return ERROR_SUCCESS;
  int fd = static_cast<int>(std::exchange(handle_, -1));
  // The descriptor is gone even when close reports an error; never retry it.
  return ::close(fd) == 0 ? ERROR_SUCCESS : LastError();
}

}  // namespace Vantrel::Files
