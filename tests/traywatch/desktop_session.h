// A private X desktop for the tray tests: an Xvfb server on a free display,
// a tray host from the distribution (trayer) that can be stopped and started
// again, child processes that run on that display, and the X tools (xdotool,
// xwininfo, import) that find, click and photograph windows there.
//
// This helper is Linux test scaffolding: it drives real X servers and
// processes, which is why it talks to POSIX directly.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::Testing {

// A child process; killed (SIGTERM, then SIGKILL) when still running as the
// object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  // `keepFd` (when >= 0) stays open in the child.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               int keepFd = -1);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit status once the process ended within `limit`; empty while it runs.
  std::optional<int> WaitFor(std::chrono::milliseconds limit);
  bool Running();
  void Stop();

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

// Polls `condition` every 100 ms until it holds or `limit` passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Runs a command on the display and returns its standard output ("" on failure).
std::string RunCapture(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env);

class DesktopSession {
 public:
  DesktopSession();   // starts Xvfb; check ready() before use
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool ready() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

  bool StartTrayHost();
  void StopTrayHost();

  // Starts a program on this display with DISPLAY set and the extra variables.
  ChildProcess Launch(const std::vector<std::string>& argv,
                      std::map<std::string, std::string> env = {}) const;

  // The geometry of the first window whose class is `windowClass`, and
  // whether a tray host holds it (its parent is not the root window).
  struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool docked = false;
  };
  std::optional<WindowPlace> FindWindow(const std::string& windowClass) const;

  void Click(int x, int y, int button) const;
  void Key(const std::string& key) const;
  bool Screenshot(const std::string& pngPath) const;

 private:
  std::map<std::string, std::string> DisplayEnv() const;

  ChildProcess server_;
  ChildProcess trayHost_;
  std::string display_;
};

}  // namespace Vantrel::Testing
