/*
 * Runs the helper processes of the tray tests. Spawn forks and execs a command with a merged
 * environment and quiet standard streams, and ChildProcess owns such a process and reaps it.
 * RunCapture collects the output of one command. DesktopSession starts Xvfb, a tray host and X
 * tools on the display that Xvfb picked, and each X tool call is a separate short RunCapture
 * process with DISPLAY set. A DesktopSession is usable only when its constructor got a display
 * number, and its tray host can be stopped and started again.
 */
#include "tests/traywatch/desktop_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

namespace Vantrel::Testing {
namespace {

using namespace std::chrono_literals;

// The pointers point into `texts`, so those strings must stay alive and unchanged until exec; the
// list ends in the nullptr that execvpe needs.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The child's environment: ours with `env` laid over it.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> merged;
  // Entries without '=' are dropped, `env` then overrides names of the same spelling, and the map
  // hands the lines back sorted by name.
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : env) merged[name] = value;
  std::vector<std::string> lines;
  for (const auto& [name, value] : merged) lines.push_back(name + "=" + value);
  return lines;
}

// fork + exec with the given environment; `stdoutFd` (when >= 0) becomes the
// child's standard output, `keepFd` stays open across exec.
int Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          int stdoutFd = -1, int keepFd = -1) {
  // argv is copied because CStrings needs writable strings. Both lists are built before fork, so
  // the child only redirects, closes and execs.
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = MergedEnvironment(env);
  std::vector<char*> argPointers = CStrings(args);
  std::vector<char*> envPointers = CStrings(environment);
  pid_t pid = fork();
  // The parent gets the child's pid here, or -1 when fork fails.
  if (pid != 0) return pid;
  // The child leads a process group of its own.
  setpgid(0, 0);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(stdoutFd >= 0 ? stdoutFd : null, 1);
  // Standard error also goes to /dev/null unless VANTREL_TEST_VERBOSE is set.
  if (!std::getenv("VANTREL_TEST_VERBOSE")) dup2(null, 2);
  // Every descriptor from 3 to 1023 is closed except keepFd, so the child inherits no pipe ends
  // meant for other children.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) close(fd);
  execvpe(argPointers[0], argPointers.data(), envPointers.data());
  // 127 is the status that WaitFor reports when exec fails.
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env, int keepFd)
    : pid_(Spawn(argv, env, -1, keepFd)) {}

ChildProcess::~ChildProcess() { Stop(); }

// The moved-from object gets pid -1, so the Stop in its destructor does nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // A process already held is stopped before the new one is taken over; for example, a second
    // StartTrayHost ends the first tray host.
    Stop();
    pid_ = std::exchange(other.pid_, -1);
    status_ = other.status_;
  }
  return *this;
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
  // Once the process is reaped, the stored status is returned without asking the kernel again; an
  // object that never started gives an empty result.
  if (status_ || pid_ <= 0) return status_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A death by signal is reported as 128 plus the signal number, so SIGKILL gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    // A waitpid failure also gives an empty result; with a limit of 0 ms exactly one poll is made.
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

// Running reaps a process that has ended, so a later WaitFor returns its status at once.
bool ChildProcess::Running() { return pid_ > 0 && !WaitFor(0ms); }

void ChildProcess::Stop() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // Each wait allows 3 seconds, so Stop takes at most about six.
  if (!WaitFor(3s)) {
    kill(pid_, SIGKILL);
    WaitFor(3s);
  }
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is tested once more after the last sleep, even if the deadline has passed by
    // then.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
}

std::string RunCapture(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t pid = Spawn(argv, env, pipeFds[1]);
  // The parent closes its write end so that read sees end of file once the child, and anything
  // that inherited the pipe, lets go of it.
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  // All output is read before waitpid, so a child that writes more than the pipe holds is not left
  // blocked.
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Output is kept only for a normal exit with status 0.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

DesktopSession::DesktopSession() {
  // Xvfb picks a free display and writes its number to the pipe.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  // keepFd leaves the write end open through Spawn's close loop, so Xvfb can write the display
  // number to it.
  server_ = ChildProcess({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                          "480x320x24", "-nolisten", "tcp"},
                         {}, pipeFds[1]);
  // Without this close, read would never see end of file if Xvfb died before writing.
  close(pipeFds[1]);
  std::string number;
  // Reading stops at the newline, so "1\n" becomes the display ":1" below.
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  // No number means no display: the server is stopped and display_ stays empty, so ready() is
  // false.
  if (number.empty()) {
    server_.Stop();
    return;
  }
  display_ = ":" + number;
}

// The members then go in reverse order, so the destructor of server_ ends Xvfb after the tray
// host.
DesktopSession::~DesktopSession() { StopTrayHost(); }

std::map<std::string, std::string> DesktopSession::DisplayEnv() const {
  return {{"DISPLAY", display_}};
}

bool DesktopSession::StartTrayHost() {
  trayHost_ = Launch({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                      "--height", "32", "--transparent", "false", "--tint", "0x335577",
                      "--SetDockType", "true"});
  // This shows only that fork succeeded; a trayer that fails to exec or to connect still counts as
  // started.
  return trayHost_.started();
}

void DesktopSession::StopTrayHost() { trayHost_.Stop(); }

ChildProcess DesktopSession::Launch(const std::vector<std::string>& argv,
                                    std::map<std::string, std::string> env) const {
  // env is taken by value so DISPLAY can be forced without touching the caller's map; it overrides
  // any DISPLAY passed in.
  env["DISPLAY"] = display_;
  return ChildProcess(argv, env);
}

std::optional<DesktopSession::WindowPlace> DesktopSession::FindWindow(
    const std::string& windowClass) const {
  // xdotool search prints one window id per line; an empty or failed search leaves no ids, and the
  // result is nullopt.
  std::istringstream ids(RunCapture({"xdotool", "search", "--classname", windowClass}, DisplayEnv()));
  std::optional<WindowPlace> found;
  std::string id;
  while (ids >> id) {
    WindowPlace place;
    std::istringstream shell(
        RunCapture({"xdotool", "getwindowgeometry", "--shell", id}, DisplayEnv()));
    std::string line;
    while (std::getline(shell, line)) {
      size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::string name = line.substr(0, equals);
      // Only X, Y, WIDTH and HEIGHT are used, and any of them that is missing stays 0.
      int value = std::atoi(line.c_str() + equals + 1);
      if (name == "X") place.x = value;
      if (name == "Y") place.y = value;
      if (name == "WIDTH") place.width = value;
      if (name == "HEIGHT") place.height = value;
    }
    std::string tree = RunCapture({"xwininfo", "-id", id, "-children"}, DisplayEnv());
    // A window counts as docked when xwininfo names a parent and no "(the root window)" follows
    // that parent line.
    place.docked = tree.find("Parent window id:") != std::string::npos &&
                   tree.find("(the root window)", tree.find("Parent window id:")) ==
                       std::string::npos;
    // The first window is kept unless a later one is docked and the kept one is not; ids A
    // (undocked) then B (docked) give B.
    if (!found || (place.docked && !found->docked)) found = place;
  }
  return found;
}

void DesktopSession::Click(int x, int y, int button) const {
  // The pointer moves first so the click lands at (x, y).
  RunCapture({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
              std::to_string(button)},
             DisplayEnv());
}

void DesktopSession::Key(const std::string& key) const {
  RunCapture({"xdotool", "key", key}, DisplayEnv());
}

bool DesktopSession::Screenshot(const std::string& pngPath) const {
  RunCapture({"import", "-window", "root", pngPath}, DisplayEnv());
  // Success is judged only by the file being readable afterwards, not by the exit status of
  // import.
  return access(pngPath.c_str(), R_OK) == 0;
}

}  // namespace Vantrel::Testing
