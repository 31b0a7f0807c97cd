// POSIX backend of platform/files.h: file reads, atomic replacement and the
// postponed-move list (kept in the registry store as a Windows-style list).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel::Files {
namespace {

// The move list is kept in the machine hive, under the same key and value name Windows uses for
// its boot-time list.
constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingValue[] = L"PendingFileRenameOperations";

// Must be called right after the failing call, before anything else can change errno.
LSTATUS LastError() { return Platform::ErrorFromErrno(errno); }

// Loops over short writes and retries on EINTR; a write of zero bytes becomes ERROR_WRITE_FAULT,
// so the loop cannot spin forever.
LSTATUS WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? LastError() : ERROR_WRITE_FAULT;
    done += size_t(n);
  }
  return ERROR_SUCCESS;
}

// The list is a REG_MULTI_SZ of (from, to) pairs, as the boot-time list is.
std::vector<std::wstring> SplitMultiString(const std::vector<uint8_t>& data) {
  // Each pair of bytes is one little-endian UTF-16 unit, a trailing odd byte is ignored, and each
  // zero unit ends a string. "a\0\0\0" followed by the final terminator splits into "a", "", "";
  // with an odd count and an empty last part, that part is dropped, leaving the pair ("a", "").
  std::vector<std::wstring> parts;
  std::wstring current;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    wchar_t c = wchar_t(data[i] | data[i + 1] << 8);
    if (c == 0) {
      parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // A final empty string ends the list; drop it.
  if (!parts.empty() && parts.back().empty() && parts.size() % 2 == 1) parts.pop_back();
  return parts;
}

// An empty list deletes the value, and a value that is already absent counts as success.
LSTATUS WritePendingList(Reg::HKEY key, const std::vector<std::pair<std::string, std::string>>& moves) {
  if (moves.empty()) {
    LSTATUS status = Reg::DeleteValue(key, kPendingValue);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
  }
  std::vector<uint8_t> data;
  for (const auto& [from, to] : moves) {
    for (const std::string& path : {from, to}) {
      // Each path is written with its own terminator, and the two zero bytes after the loop close
      // the list: moving "a" to "b" is stored as 61 00 00 00 62 00 00 00 00 00.
      std::vector<uint8_t> part = Text::ToUtf16LeZ(Text::FromUtf8(path));
      data.insert(data.end(), part.begin(), part.end());
    }
  }
  data.push_back(0);
  data.push_back(0);
  return Reg::SetValue(key, kPendingValue, Reg::REG_MULTI_SZ, data.data(), uint32_t(data.size()));
}

}  // namespace

// stat follows links, so a link to a file reports File and a dangling link reports Missing.
PathKind GetPathKind(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  return PathKind::Other;
}

// bytes is cleared only after the open succeeds, so a failed open leaves it untouched, while a
// failed read leaves whatever was read before the failure.
LSTATUS ReadWholeFile(const std::string& path, std::string* bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LSTATUS status = LastError();
      ::close(fd);
      return status;
    }
    if (n == 0) break;
    bytes->append(buffer, size_t(n));
  }
  ::close(fd);
  return ERROR_SUCCESS;
}

LSTATUS ReplaceFileContents(const std::string& givenPath, const std::string& bytes) {
  // A link (as /etc/hosts may be) keeps pointing at the file it names.
  std::string path = givenPath;
  // realpath fails for a file that does not exist yet, and then the given path is used as it is.
  if (char* resolved = ::realpath(givenPath.c_str(), nullptr)) {
    path = resolved;
    ::free(resolved);
  }
  struct stat old;
  bool existed = ::stat(path.c_str(), &old) == 0;
  // The temporary file sits beside the target so rename can replace it in one step on the same
  // filesystem.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return LastError();
  LSTATUS status = WriteAll(fd, bytes);
  if (status == ERROR_SUCCESS) {
    // EPERM from fchown is tolerated, since a caller without privilege cannot give a file to
    // another owner; the replacement then belongs to the caller. A new file gets exactly 0644,
    // because fchmod is not narrowed by the umask.
    if (existed) {
      // Owner first: changing it may clear set-id bits that the mode restores.
      if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) status = LastError();
      if (status == ERROR_SUCCESS && ::fchmod(fd, old.st_mode & 07777) != 0) status = LastError();
    } else if (::fchmod(fd, 0644) != 0) {
      status = LastError();
    }
  }
  // Syncing before the rename means the target name is never switched to contents that have not
  // reached the disk.
  if (status == ERROR_SUCCESS && ::fsync(fd) != 0) status = LastError();
  if (::close(fd) != 0 && status == ERROR_SUCCESS) status = LastError();
  if (status == ERROR_SUCCESS && ::rename(temp.c_str(), path.c_str()) != 0) status = LastError();
  // After any failure the temporary file is removed and the original file is left unchanged.
  if (status != ERROR_SUCCESS) ::unlink(temp.c_str());
  return status;
}

LSTATUS DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? ERROR_SUCCESS : LastError();
}

LSTATUS MakeExecutable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return LastError();
  mode_t mode = st.st_mode & 07777;
  // Example: 0640 gives 0640 | 0110 = 0750.
  mode |= (mode & 0444) >> 2;   // read permission brings run permission
  return ::chmod(path.c_str(), mode) == 0 ? ERROR_SUCCESS : LastError();
}

LSTATUS RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? ERROR_SUCCESS : LastError();
}

// A missing key, a missing value or a value of another type gives an empty list; an unpaired last
// path is ignored.
std::vector<std::pair<std::string, std::string>> PendingMoves() {
  std::vector<std::pair<std::string, std::string>> moves;
  Reg::Key key;
  if (Reg::OpenKey(Reg::LocalMachine(), kSessionManagerKey, Reg::KEY_READ, key.put()) != ERROR_SUCCESS) {
    return moves;
  }
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (Reg::QueryValueBytes(key.get(), kPendingValue, &type, &data) != ERROR_SUCCESS ||
      type != Reg::REG_MULTI_SZ) {
    return moves;
  }
  std::vector<std::wstring> parts = SplitMultiString(data);
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    moves.emplace_back(Text::ToUtf8(parts[i]), Text::ToUtf8(parts[i + 1]));
  }
  return moves;
}

// An empty `to` records a deletion, which ApplyPendingMoves carries out. The list is read,
// extended by one pair and written back whole.
LSTATUS ScheduleMoveAtNextStart(const std::string& from, const std::string& to) {
  if (from.empty()) return ERROR_INVALID_PARAMETER;
  Reg::Key key;
  LSTATUS status = Reg::CreateKey(Reg::LocalMachine(), kSessionManagerKey,
                                  Reg::KEY_READ | Reg::KEY_WRITE, key.put());
  if (status != ERROR_SUCCESS) return status;
  auto moves = PendingMoves();
  moves.emplace_back(from, to);
  return WritePendingList(key.get(), moves);
}

// Moves run in list order and the count of successes is returned. The list is cleared afterwards
// even when some moves failed, so failed moves are not tried again.
int ApplyPendingMoves() {
  auto moves = PendingMoves();
  if (moves.empty()) return 0;
  int done = 0;
  for (const auto& [from, to] : moves) {
    LSTATUS status = to.empty() ? DeleteFile(from) : RenameFile(from, to);
    if (status == ERROR_SUCCESS) ++done;
  }
  Reg::Key key;
  if (Reg::OpenKey(Reg::LocalMachine(), kSessionManagerKey, Reg::KEY_READ | Reg::KEY_WRITE, key.put()) ==
      ERROR_SUCCESS) {
    WritePendingList(key.get(), {});
  }
  return done;
}

}  // namespace Vantrel::Files
