// The main program's command handler: every command of the page (callc on
// the UI thread, asyncallc on the job thread) and the window-button notices
// come here, are looked up in the command table and run.
//
// Threads: UI thread and job thread; the commands hold no locks.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "bankassist/app/command_table.h"
#include "bankassist/app/settings.h"
#include "bankassist/commands/key_commands.h"
#include "bankassist/commands/work_services.h"
#include "bankassist/pagehost/dvdialog.h"

namespace Vantrel {

using UI::Variant;

// What the commands of this handler use from the rest of the program.
struct CommandServices {
  const CommandTable* table = nullptr;
  const CSettingsProfile* settings = nullptr;
  std::function<int32_t()> pageNumber;
  std::function<HRESULT(std::wstring_view url)> openInIE;
  std::function<bool()> isNative64Bit;
  // is_key_connect: the items it may name and the starter of an item's
  // program; without them it only answers.
  Assistant::ConfigModel* keyItemModel = nullptr;
  ItemProcessStarter startItemProcess;
  // The configuration, check, install and update commands' services; those
  // commands do nothing without them.
  const WorkServices* work = nullptr;
};

// The program's own: the application object's table and page number, the
// main program's settings, the desktop's browser, the machine's processor.
CommandServices ProgramCommandServices();

// Has the shape of DVCommandCallback. Returns `result`.
Variant& DispatchCommand(Variant& result, UI::IDVDialog* host, const Variant& command,
                         const Variant& arg1, const Variant& arg2, const Variant& arg3,
                         const Variant& arg4);
Variant& DispatchCommandWith(const CommandServices& services, Variant& result,
                             UI::IDVDialog* host, const Variant& command, const Variant& arg1,
                             const Variant& arg2, const Variant& arg3, const Variant& arg4);

// The id a command names: a VT_I4 is the id itself, a text is looked up in
// the table; 0 for anything else and for unknown names.
int32_t CommandIdOf(const CommandTable& table, const Variant& command);

}  // namespace Vantrel
