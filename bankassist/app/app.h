// The application object: the whole run of the main program, from start-up
// through the main loop to the shutdown, and the process-wide state the
// commands share.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bankassist/app/command_table.h"
#include "platform/named_mutex.h"

namespace Vantrel {

// The single-instance mutex of the main program.
inline constexpr std::wstring_view kSingleInstanceMutexName =
    L"{F8E7BF72-914F-4FED-AEAC-6BE167DDB8DC}";

class CDovraneApp {
 public:
  // Fills the command table. There is one application object per process.
  CDovraneApp();
  ~CDovraneApp();
  CDovraneApp(const CDovraneApp&) = delete;
  CDovraneApp& operator=(const CDovraneApp&) = delete;

  // The run: start-up, the window and the main loop, the shutdown and the
  // start of the tray companion. `arguments` are those after the program
  // name. Returns false, as the framework expects when the program is to end
  // without the framework's own loop. Threads: main thread only.
  bool InitInstance(const std::vector<std::wstring>& arguments);

  // Threads: any.
  const CommandTable& Commands() const { return commands_; }
  int32_t PageNumber() const { return pageNumber_.load(); }
  // The item whose download reports progress, -1 for none.
  std::atomic<int32_t>& CurrentDownloadItem() { return currentDownloadItem_; }

  // Ends the run: releases the single-instance mutex, clears the running
  // flag and posts a quit message to the main thread. Threads: any.
  void EndRun();
  // Releases the single-instance mutex, starts a new copy of the program
  // and ends this run. Threads: any.
  void RestartProgram();

 private:
  bool PrepareProcess();
  void ReleaseSingleInstance();
  void StartTrayCompanionUnlessClosingToTray();

  CommandTable commands_;
  std::atomic<int32_t> pageNumber_{0};
  std::atomic<int32_t> currentDownloadItem_{-1};
  std::mutex instanceLock_;  // guards singleInstance_: the job thread may end the run
  std::unique_ptr<Platform::NamedMutex> singleInstance_;
};

// The process's application object. Threads: any, while it exists.
CDovraneApp& TheApp();

// The window step of the run: creates the page host window, runs the main
// loop while it exists and destroys it. Threads: main thread only.
void RunWindowStep(CDovraneApp& app);

}  // namespace Vantrel
