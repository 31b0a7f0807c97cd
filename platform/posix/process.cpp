// POSIX backend of platform/process.h: may use posix_spawn, waitpid, kill,
// the passwd database and the environment.
//
// Dropping root to the desktop user cannot be done by posix_spawn itself, so
// the child is started through util-linux's setpriv, which switches user and
// groups and then executes the program.
#include "platform/process.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/posix/folder_list.h"
#include "platform/posix/paths_posix.h"
#include "platform/text.h"

// The process environment, passed to children by default and filtered by DesktopUserEnvironment.
extern char** environ;

namespace Vantrel::Platform {
namespace {

// Folders are rejected; access checks execute permission with the real ids.
bool IsExecutableFile(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string FindProgramUtf8(const std::string& program) {
  if (program.empty()) return {};
  // A name with a slash is taken as given, even relative to the current folder; otherwise the
  // first hit in PATH wins, with a default list when PATH is unset or empty.
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
  const char* pathVariable = std::getenv("PATH");
  for (const std::string& folder :
       AbsoluteFoldersOf(pathVariable && *pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin")) {
    std::string candidate = folder + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

struct DesktopUser {
  uid_t uid;
  gid_t gid;
  std::string name;
  std::string home;
};

// The user who elevated us, when we run as root on someone's behalf.
std::optional<DesktopUser> InvokingDesktopUser() {
  long uid = Paths::InvokingUid();
  if (uid <= 0) return std::nullopt;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      !found)
    return std::nullopt;
  // Missing name or home fields become empty strings.
  return DesktopUser{found->pw_uid, found->pw_gid, found->pw_name ? found->pw_name : "",
                     found->pw_dir ? found->pw_dir : ""};
}

// The environment for a program of the desktop user: ours, with the user's
// identity instead of root's and without the elevation's own variables.
std::vector<std::string> DesktopUserEnvironment(const DesktopUser& user) {
  // Matched as prefixes: "SUDO_" drops every sudo variable, and the trailing "=" keeps
  // "HOMEDIR=..." from matching "HOME=".
  static constexpr const char* kReplaced[] = {"HOME=", "USER=", "LOGNAME=", "XDG_RUNTIME_DIR=",
                                              "SUDO_", "PKEXEC_UID=", "MAIL="};
  std::vector<std::string> result;
  for (char** entry = environ; entry && *entry; ++entry) {
    bool replaced = false;
    for (const char* prefix : kReplaced)
      replaced = replaced || std::strncmp(*entry, prefix, std::strlen(prefix)) == 0;
    if (!replaced) result.emplace_back(*entry);
  }
  result.push_back("HOME=" + user.home);
  result.push_back("USER=" + user.name);
  result.push_back("LOGNAME=" + user.name);
  std::string runtime = "/run/user/" + std::to_string(user.uid);
  struct stat info{};
  // Set only when the user's session folder exists; otherwise the variable is left out.
  if (stat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    result.push_back("XDG_RUNTIME_DIR=" + runtime);
  return result;
}

// The pointers point into strings, which must stay alive and unchanged until posix_spawn returns;
// nullptr ends the array.
std::vector<char*> PointersOf(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Follows the shell convention: a child killed by SIGTERM (15) gives 143; any other status gives
// -1.
int32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// argv[0] must already be a full path, because posix_spawn, unlike posix_spawnp, does not search
// PATH.
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string>* environment,
            bool detached) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // No handle of ours reaches the child (lock files above all).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t signals;
  sigemptyset(&signals);
  // The attribute takes its own copy of the still-empty set, so the child starts with no signals
  // blocked; the same variable is then reused for the default set.
  posix_spawnattr_setsigmask(&attributes, &signals);
  // Ignored signals stay ignored across exec, so these are reset to their default actions in the
  // child.
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
    sigaddset(&signals, signal);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // A new session detaches the child from our controlling terminal and its signals.
  if (detached) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<char*> argv = PointersOf(arguments);
  std::vector<char*> envp;
  if (environment) envp = PointersOf(*environment);
  pid_t pid = -1;
  // Without an environment the child inherits ours; posix_spawn returns an error number rather
  // than setting errno.
  int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(),
                          environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

}  // namespace

std::wstring ProgramFileName(std::wstring_view stem) { return std::wstring(stem); }

wchar_t PathSeparator() { return L'/'; }

std::wstring FindProgram(std::wstring_view program) {
  return Text::FromUtf8(FindProgramUtf8(Text::ToUtf8(program)));
}

// An unset variable gives "", and "a:b" gives "a".
std::wstring ConfiguredBrowser() {
  const char* browser = std::getenv("BROWSER");
  if (!browser) return {};
  // $BROWSER may list several programs; the first is the desktop's choice.
  std::string first(browser);
  first = first.substr(0, first.find(':'));
  return Text::FromUtf8(first);
}

std::wstring DefaultUrlOpener() { return L"xdg-open"; }

std::unique_ptr<ChildProcess> ChildProcess::Start(std::wstring_view commandLine,
                                                  const StartOptions& options) {
  std::vector<std::wstring> wide = SplitCommandLine(commandLine);
  if (wide.empty()) return nullptr;
  std::vector<std::string> arguments;
  for (const auto& argument : wide) arguments.push_back(Text::ToUtf8(argument));
  // Resolved here because Spawn does not search PATH.
  arguments[0] = FindProgramUtf8(arguments[0]);
  if (arguments[0].empty()) return nullptr;

  std::optional<DesktopUser> user;
  // Has an effect only when running as root on someone's behalf; otherwise the child runs as this
  // process.
  if (options.asDesktopUser) user = InvokingDesktopUser();
  pid_t pid;
  if (user) {
    // Looked up by absolute path only, never through the elevated process's PATH.
    std::string setpriv = FindProgramUtf8("/usr/bin/setpriv");
    if (setpriv.empty()) setpriv = FindProgramUtf8("/bin/setpriv");
    if (setpriv.empty()) return nullptr;  // never run it as root instead
    // For uid and gid 1000 this gives: setpriv --reuid=1000 --regid=1000 --init-groups --
    // /full/program args.
    std::vector<std::string> switched = {setpriv, "--reuid=" + std::to_string(user->uid),
                                         "--regid=" + std::to_string(user->gid),
                                         "--init-groups", "--"};
    switched.insert(switched.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = DesktopUserEnvironment(*user);
    pid = Spawn(std::move(switched), &environment, options.detached);
  } else {
    pid = Spawn(std::move(arguments), nullptr, options.detached);
  }
  if (pid <= 0) return nullptr;
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

// Makes sure the child is reaped: nothing to do once its code is known, a non-blocking reap if it
// has ended, otherwise a detached thread waits for it.
ChildProcess::~ChildProcess() {
  if (exitCode_) return;
  pid_t pid = static_cast<pid_t>(id_);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return;
  // Still running: someone must collect it when it ends.
  std::thread([pid] {
    int ignored = 0;
    while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// A negative timeout blocks; otherwise waitpid is polled every 5 ms until the deadline, so 0
// checks once; the code is cached, so later calls return it at once.
std::optional<int32_t> ChildProcess::WaitForExit(int timeoutMs) {
  if (exitCode_) return exitCode_;
  pid_t pid = static_cast<pid_t>(id_);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
    if (done == pid) {
      exitCode_ = ExitCodeOf(status);
      return exitCode_;
    }
    // Any other failure, such as ECHILD once the child has been reaped elsewhere, gives no code.
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (timeoutMs >= 0) {
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

// Once the exit code has been collected the pid may be reused, so no signal is sent and false is
// returned.
bool ChildProcess::Terminate() {
  return !exitCode_ && kill(static_cast<pid_t>(id_), SIGTERM) == 0;
}

bool ChildProcess::Kill() { return !exitCode_ && kill(static_cast<pid_t>(id_), SIGKILL) == 0; }

int64_t ChildProcess::Id() const { return id_; }

}  // namespace Vantrel::Platform
