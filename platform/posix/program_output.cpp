// Linux backend of platform/program_output.h: may use posix_spawn, pipes and
// poll only.
#include "platform/program_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace Vantrel::Platform {
namespace {

// Reads the monotonic clock, so a wall-clock change cannot stretch or cut the deadline. For
// example, tv_sec 5 and tv_nsec 250000000 give 5000 + 250 = 5250 ms.
int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Reads the pipe until its end, the deadline or the limit; true at its end.
bool ReadAll(int fd, int timeoutMs, size_t limit, std::string* output) {
  // The deadline is fixed once. Each poll below waits only for what is left of it, so the whole
  // read stays within timeoutMs however many chunks arrive.
  const int64_t deadline = NowMs() + timeoutMs;
  char buffer[16384];
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A zero from poll means the deadline passed. Any other poll error also ends the read as
    // incomplete.
    if (ready <= 0) return false;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    output->append(buffer, static_cast<size_t>(got));
    // The check runs after the append, so output may hold up to limit plus one buffer's worth of
    // bytes before false is returned. Output of exactly limit bytes still counts as complete.
    if (output->size() > limit) return false;
  }
}

}  // namespace

std::optional<std::string> ReadProgramOutput(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             int timeoutMs, size_t limit) {
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child's program. Only the dup2 onto stdout survives
  // the exec.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  // posix_spawn does no PATH search, so `program` must be a path. The child inherits this
  // process's environment.
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end. Otherwise read never sees end of file, and
  // ReadAll waits until the deadline even after the child exits.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return std::nullopt;
  }
  std::string output;
  bool complete = ReadAll(pipeFds[0], timeoutMs, limit, &output);
  close(pipeFds[0]);
  // On a timeout or an overflow the child is killed, so that the waitpid below cannot block
  // forever.
  if (!complete) kill(child, SIGKILL);
  int status = 0;
  // Reaps the child in every spawned case, retrying when a signal interrupts the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace Vantrel::Platform
