// Starting programs. Command lines are written as on Windows (the program,
// then its arguments, quoted by the Windows rules) and split by those rules
// where the system wants an argument vector.
//
// Threads: every function may be called from any thread; one ChildProcess
// object is used from one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Platform {

// The Windows command-line rules (as the C runtime reads its command line):
// the program name ends at the first blank outside double quotes, its quotes
// are dropped; each later argument honours double quotes, "" inside quotes
// for a quote, and backslashes before a quote as escapes.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// `argument` in double quotes, escaped so that SplitCommandLine gives it back
// as one argument, whatever blanks, quotes or backslashes it holds.
std::wstring QuoteArgument(std::wstring_view argument);

// The file name of a program of this system on this platform ("traywatch"
// here, "traywatch.exe" on Windows), and the folder separator of paths.
std::wstring ProgramFileName(std::wstring_view stem);
wchar_t PathSeparator();

// The full path of a program: a name with a folder when it is an executable
// file, a bare name searched along PATH; empty when not found.
std::wstring FindProgram(std::wstring_view program);

// The desktop's own choice of web browser ($BROWSER), possibly empty, and the
// desktop's opener for addresses (its default browser).
std::wstring ConfiguredBrowser();
std::wstring DefaultUrlOpener();

struct StartOptions {
  // Run with the rights of the desktop user who started this program
  // elevated (root through sudo or pkexec), not with root's.
  bool asDesktopUser = false;
  // Let it outlive this program as a program of its own (own session).
  bool detached = false;
};

class ChildProcess {
 public:
  // Starts a Windows-style command line; null when the program cannot be
  // started (not found, not executable, no desktop user to switch to).
  static std::unique_ptr<ChildProcess> Start(std::wstring_view commandLine,
                                             const StartOptions& options = {});
  // A process still running is left running; it is reaped when it ends.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits up to `timeoutMs` (negative: without a limit) and returns the exit
  // code, or nothing when the process is still running. A process ended by a
  // signal reports 128 plus the signal's number, as shells do.
  std::optional<int32_t> WaitForExit(int timeoutMs);
  // Asks the process to end (Terminate) or ends it at once (Kill); false
  // when it has already been reaped.
  bool Terminate();
  bool Kill();
  int64_t Id() const;

 private:
  explicit ChildProcess(int64_t id) : id_(id) {}
  int64_t id_;
  std::optional<int32_t> exitCode_;
};

}  // namespace Vantrel::Platform
