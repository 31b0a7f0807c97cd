// POSIX backend of platform/paths.h: user folders, /proc and mkdir.
#include "platform/paths.h"
#include "platform/posix/paths_posix.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace Vantrel::Paths {
namespace {

// Trailing slashes name the same folder ("a/b/" is "a/b").
std::string_view TrimTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // The loop stops at length 1, so a path made only of slashes stays "/", e.g. "///" becomes "/".
  return path;
}

// An unset variable and an empty one both give "".
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeOfUid(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // Yields "" when there is no entry or the lookup fails, including when 16 KiB is too small for
  // the entry.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

// Set only while the effective uid is root; SUDO_UID is checked before PKEXEC_UID, and the text
// must be all digits and above 0, so "1000" gives 1000 while "1000x" or "0" is skipped.
long InvokingUid() {
  if (geteuid() != 0) return -1;
  for (const char* name : {"SUDO_UID", "PKEXEC_UID"}) {
    std::string text = EnvOrEmpty(name);
    if (text.empty()) continue;
    char* end = nullptr;
    long uid = std::strtol(text.c_str(), &end, 10);
    if (end && *end == '\0' && uid > 0) return uid;
  }
  return -1;
}

namespace {

// An XDG folder: the variable when it is an absolute path and we are neither
// relocated nor elevated (an elevated process's variables describe root, not
// the desktop user), else the home-relative default.
std::string XdgDir(const char* variable, const char* homeRelative) {
  // Relocated means a non-empty SysRoot.
  if (SysRoot().empty() && InvokingUid() < 0) {
    std::string value = EnvOrEmpty(variable);
    if (!value.empty() && value.front() == '/') return value;
  }
  return UserHome() + "/" + homeRelative;
}

}  // namespace

// Order: the fixed sysroot home, the invoking user's passwd home, $HOME, then the passwd home of
// the real uid.
std::string UserHome() {
  std::string root = SysRoot();
  if (!root.empty()) return root + "/home/user";
  long invoking = InvokingUid();
  if (invoking > 0) {
    std::string home = HomeOfUid(static_cast<uid_t>(invoking));
    if (!home.empty()) return home;
  }
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  return HomeOfUid(getuid());
}

std::string UserCacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache"); }
std::string UserConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
std::string UserDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }

std::string UserRuntimeDir() {
  std::string root = SysRoot();
  if (!root.empty()) return root + "/run/user";
  if (InvokingUid() < 0) {
    std::string runtime = EnvOrEmpty("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') return runtime;
  }
  // Under elevation the runtime folder is the invoking user's, not root's.
  long uid = InvokingUid() > 0 ? InvokingUid() : static_cast<long>(getuid());
  std::string standard = "/run/user/" + std::to_string(uid);
  struct stat info{};
  if (stat(standard.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return standard;
  // No session folder: a private one in /tmp, refused when someone else
  // owns it or may write into it.
  std::string fallback = "/tmp/vantrel-runtime-" + std::to_string(uid);
  // The result is ignored because the checks below decide; lstat does not follow a symlink planted
  // at that name, so a link fails S_ISDIR.
  mkdir(fallback.c_str(), 0700);
  if (lstat(fallback.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == geteuid() && (info.st_mode & 0077) == 0)
    return fallback;
  // An empty result makes callers such as NamedMutex::Create fail instead of using an unchecked
  // folder.
  return {};
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

// "a/b/" gives "a", "file" gives ".", and both "/x" and "/" give "/".
std::string DirName(std::string_view path) {
  path = TrimTrailingSlashes(path);
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// "a/b/" gives "b", and "/" stays "/".
std::string BaseName(std::string_view path) {
  path = TrimTrailingSlashes(path);
  if (path == "/") return "/";
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

// Parents are created first, recursing up to "." or "/"; an existing path counts only if it is a
// folder, and an EEXIST from a concurrent creator is accepted after a re-check.
bool MakeDirs(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat info{};
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  std::string parent = DirName(path);
  if (parent != path && parent != "." && parent != "/" && !MakeDirs(parent, mode)) return false;
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
  return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace Vantrel::Paths
