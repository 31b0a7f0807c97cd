#include "bankassist/app/app.h"

#include <cassert>

#include "bankassist/app/command_line.h"
#include "bankassist/app/engine_options.h"
#include "bankassist/app/main_loop.h"
#include "bankassist/app/process_helpers.h"
#include "bankassist/app/settings.h"
#include "bankassist/commands/work_commands.h"
#include "bankassist/ukey/device_watcher.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/mainloop.h"
#include "platform/mainloop_signals.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

CDovraneApp* g_app = nullptr;

std::wstring ExecutablePath() { return Text::FromUtf8(Paths::ExecutablePath()); }
std::wstring ExecutableFolder() { return Text::FromUtf8(Paths::DirName(Paths::ExecutablePath())); }

}  // namespace

CDovraneApp& TheApp() {
  assert(g_app && "the application object does not exist");
  return *g_app;
}

CDovraneApp::CDovraneApp() : commands_(BuildCommandTable()) {
  assert(!g_app && "one application object per process");
  g_app = this;
}

CDovraneApp::~CDovraneApp() { g_app = nullptr; }

bool CDovraneApp::InitInstance(const std::vector<std::wstring>& arguments) {
  // The system's request to end (log-out, a supervisor) ends the run the
  // ordinary way, so the shutdown below still runs; taken up before the
  // single-instance mutex, so that no request finds the program unprepared.
  Platform::OnTerminationRequest([] { EndMainLoop(); });

  pageNumber_ = ParsePageNumber(arguments);
  if (!PrepareProcess()) return false;

  SetEngineOption(ConfigCache, 1);
  SetEngineOption(DownloadToProgramFolder, 1);
  Network::ProgressCallback = OnDownloadProgress;

  // Without the system's device notices the run goes on: the page asks for
  // the key's state itself, and no subscriber acts on them.
  AddDeviceChangeSubscriber(IgnoreDeviceChange);
  RunWindowStep(*this);

  StartTrayCompanionUnlessClosingToTray();
  ReleaseSingleInstance();
  return false;
}

// The steps whose first failure ends start-up silently. The digests need no
// registration with the cryptographic library here, and there is no COM.
bool CDovraneApp::PrepareProcess() {
  if (!Platform::SetVariable(L"AppPath", ExecutableFolder())) return false;
  Platform::NamedMutex::Status status;
  auto mutex = Platform::NamedMutex::Create(kSingleInstanceMutexName, &status);
  if (!mutex) return false;  // another copy runs, or no lock can be had
  std::lock_guard lock(instanceLock_);
  singleInstance_ = std::move(mutex);
  // Files that could not be replaced while in use go in place now, before
  // anything loads them (what a boot-time rename list does on Windows).
  Files::ApplyPendingMoves();
  return true;
}

void CDovraneApp::ReleaseSingleInstance() {
  std::lock_guard lock(instanceLock_);
  singleInstance_.reset();
}

void CDovraneApp::StartTrayCompanionUnlessClosingToTray() {
  if (MainProgramSettings().GetProfileInt(kSettingsSection, L"CloseToTray", 0) != 0) return;
  std::wstring commandLine = TrayCompanionCommandLine(
      ExecutableFolder(), Text::FromUtf8(Paths::BaseName(Paths::ExecutablePath())), 1);
  RunCommandLine(commandLine, false, false);  // a failed start is ignored
}

void CDovraneApp::EndRun() {
  ReleaseSingleInstance();
  EndMainLoop();
}

void CDovraneApp::RestartProgram() {
  // Released first, so the new copy passes its own single-instance check.
  ReleaseSingleInstance();
  Platform::StartOptions options;
  options.detached = true;
  Platform::ChildProcess::Start(L"\"" + ExecutablePath() + L"\"", options);
  EndMainLoop();
}

}  // namespace Vantrel
