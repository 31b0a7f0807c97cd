#include "traywatch/tray_companion.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

#include "platform/environment.h"
#include "platform/mainloop.h"
#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/tray.h"
#include "traywatch/command_line.h"
#include "traywatch/main_program_resources.h"
#include "traywatch/schedule.h"
#include "traywatch/tray_menu.h"

namespace Vantrel::TrayWatch {
namespace {

constexpr std::wstring_view kInstanceMutex = L"{B4FF49DE-9DE7-4974-94FF-0827B7463964}";
// The desktop's name for the icon; the tray host sees it as the window class.
constexpr const char* kIconName = "Vantreltraywatch";
// A log-on start lets the desktop settle before the main program opens.
constexpr std::chrono::milliseconds kLogonStartDelay{5000};
// The notification area keeps tooltips of up to 128 characters with the
// terminator.
constexpr size_t kTooltipLimit = 127;

// Opens the main program with the tab number as its only argument. The
// program outlives us, so it is started detached.
bool StartMainProgram(const std::wstring& mainProgram, int32_t tab) {
  std::wstring commandLine = Platform::QuoteArgument(mainProgram) + L" " + std::to_wstring(tab);
  Platform::StartOptions options;
  options.detached = true;
  return Platform::ChildProcess::Start(commandLine, options) != nullptr;
}

// Starts the main program on a tab; once it runs our work is done. A failed
// start keeps the icon so that the user can try again.
void OpenTab(const std::wstring& mainProgram, int32_t tab) {
  if (StartMainProgram(mainProgram, tab)) Platform::PostQuit();
}

Platform::TrayIconHandler IconHandler(const std::wstring& mainProgram) {
  Platform::TrayIconHandler handler;
  handler.leftClick = [mainProgram] { OpenTab(mainProgram, kDefaultTab); };
  handler.command = [mainProgram](uint32_t command) {
    if (std::optional<int32_t> tab = TabOfCommand(command))
      OpenTab(mainProgram, *tab);
    else if (command == kCommandExit)
      Platform::PostQuit();
  };
  return handler;
}

}  // namespace

RunEnd RunTrayCompanion(const std::vector<std::string>& args) {
  std::optional<CommandLine> line = ParseCommandLine(args);
  if (!line) return RunEnd::BadCommandLine;
  std::wstring folder = Text::FromUtf8(Paths::DirName(Paths::ExecutablePath()));
  std::wstring mainProgram =
      folder + Platform::PathSeparator() + Text::FromUtf8(line->mainProgramName);

  if (line->StartedAtLogon() && IsSomethingDue(ReadScheduleSettings(), std::time(nullptr))) {
    std::this_thread::sleep_for(kLogonStartDelay);
    if (StartMainProgram(mainProgram, kDefaultTab)) return RunEnd::Finished;
  }

  Platform::SetVariable(L"AppPath", folder);
  Platform::NamedMutex::Status status;
  std::unique_ptr<Platform::NamedMutex> instance =
      Platform::NamedMutex::Create(kInstanceMutex, &status);
  // Only another holder ends us; a lock that cannot be made does not take
  // the icon away.
  if (status == Platform::NamedMutex::Status::AlreadyExists) return RunEnd::AlreadyRunning;

  std::optional<MainProgramResources> resources =
      LoadMainProgramResources(mainProgram, line->tooltipStringId, line->iconId);
  if (!resources) return RunEnd::NoResources;

  Platform::TrayIconSpec desc;
  desc.name = kIconName;
  desc.tooltip = resources->tooltip.substr(0, kTooltipLimit);
  desc.image = std::move(resources->icon);
  desc.menu = TrayMenuEntries();
  std::unique_ptr<Platform::TrayIcon> icon = Platform::AddTrayIcon(desc, IconHandler(mainProgram));
  if (!icon) return RunEnd::NoDesktop;

  while (Platform::WaitAndDispatchOne()) {
  }
  return RunEnd::Finished;
}

}  // namespace Vantrel::TrayWatch
