/*
 * Routes page commands to their handlers. DispatchCommandWith clears the result, turns the command
 * into an id through CommandIdOf, and calls the handler at that index of kHandlers. The handler
 * gets a Call bundling the services, the result, the host and the first two arguments. Handlers
 * read what they need from the services, and the work commands return early when no work services
 * are present. DispatchCommand builds the program's services on first use and reuses them for
 * every later call.
 */
#include "bankassist/commands/dispatch.h"

#include "bankassist/app/app.h"
#include "bankassist/app/process_helpers.h"
#include "bankassist/commands/run_checkfix.h"
#include "bankassist/commands/item_paths.h"
#include "bankassist/commands/show_message.h"
#include "bankassist/commands/version_commands.h"
#include "bankassist/commands/uninstall.h"
#include "bankassist/commands/work_commands.h"

namespace Vantrel {
namespace {

// Holds only references, so a Call must not outlive the DispatchCommandWith frame that builds it.
// The third and fourth page arguments are not carried because no handler reads them.
struct Call {
  const CommandServices& services;
  Variant& result;
  UI::IDVDialog* host;
  const Variant& arg1;
  const Variant& arg2;
};

using CommandHandler = void (*)(Call&);

void SaveSettings(Call& call) {
  // The settings key must be text; an integer key is refused with an error message rather than
  // converted.
  if (!call.arg1.IsText()) {
    ShowMessage(nullptr, kTitleStringId, L"save_settings第2个参数应该为String类型！", L"错误", 5);
    return;
  }
  const auto& settings = *call.services.settings;
  // A failed write is not reported to the page.
  if (call.arg2.IsI4()) {
    settings.WriteProfileInt(kSettingsSection, call.arg1.bstrVal(), call.arg2.intVal());
  } else if (call.arg2.IsText()) {
    settings.WriteProfileString(kSettingsSection, call.arg1.bstrVal(), call.arg2.bstrVal());
  } else {
    ShowMessage(nullptr, kTitleStringId, L"save_settings第3个参数使用了不支持的类型！", L"错误", 5);
  }
}

void LoadSettings(Call& call) {
  if (!call.arg1.IsText()) {
    ShowMessage(nullptr, kTitleStringId, L"load_settings第2个参数应该为String类型！", L"错误", 5);
    return;
  }
  const auto& settings = *call.services.settings;
  // The type of arg2 picks both the stored value's type and the default: an integer default reads
  // an int, a text default reads a string. Any other type shows a message and leaves the result
  // cleared.
  if (call.arg2.IsI4()) {
    call.result = Variant::Int(
        settings.GetProfileInt(kSettingsSection, call.arg1.bstrVal(), call.arg2.intVal()));
  } else if (call.arg2.IsText()) {
    call.result = Variant::Text(
        settings.GetProfileString(kSettingsSection, call.arg1.bstrVal(), call.arg2.bstrVal()));
  } else {
    ShowMessage(nullptr, kTitleStringId, L"load_settings第3个参数使用了不支持的类型！", L"错误", 5);
  }
}

void MessageBoxCommand(Call& call) {
  if (!call.arg1.IsText()) return;
  // The kind goes to MessageIconOfKind, so 2 gives a warning icon; a missing or non-integer kind
  // becomes 0, which gives no icon.
  const int32_t kind = call.arg2.IsI4() ? call.arg2.intVal() : 0;
  ShowMessage(nullptr, kTitleStringId, call.arg1.bstrVal(), L"", kind);  // the button is not returned
}

void OpenIE(Call& call) {
  if (call.arg1.IsText()) call.services.openInIE(call.arg1.bstrVal());
}

void GetPageNumber(Call& call) { call.result = Variant::Int(call.services.pageNumber()); }

void ChangePin(Call&) {}  // the main program does not change the token's PIN

// The page gets the negation of the isNative64Bit service, so the answer is true exactly when that
// service reports false.
void SystemIs32Bit(Call& call) { call.result = Variant::Bool(!call.services.isNative64Bit()); }

// Versions, log-on start and the USB key.
void GetVersion(Call& call) { GetVersionCommand(call.result, call.arg1); }
void DoAutoStart(Call& call) { DoAutoStartCommand(call.result, call.arg1); }
void IsKeyConnect(Call& call) {
  IsKeyConnectCommand(call.result, call.arg1, call.arg2, call.services.keyItemModel,
                      call.services.startItemProcess);
}
void GetKeyInfo(Call& call) { GetKeyInfoCommand(call.result, call.host); }
void KeyConnect(Call& call) { KeyConnectCommand(call.result); }

// The assistant's work: configuration, checks, repairs, installs, update.
// Without the work services these commands do nothing.
void GetConfig(Call& call) {
  if (auto* work = call.services.work) GetConfigCommand(*work, call.host, call.result);
}
void CheckUpdate(Call& call) {
  if (auto* work = call.services.work) CheckUpdateCommand(*work, call.host, call.arg1);
}
void GetData(Call& call) {
  if (auto* work = call.services.work) GetDataCommand(*work, call.result, call.arg1);
}
void DoCheck(Call& call) {
  if (auto* work = call.services.work) RunCheckFix(*work, call.host, call.result, call.arg1, true);
}
void DoFixOrInstall(Call& call) {
  if (auto* work = call.services.work) RunCheckFix(*work, call.host, call.result, call.arg1, false);
}
void DoUninstall(Call& call) {
  if (auto* work = call.services.work) UninstallItem(*work->model, call.result, call.arg1);
}

// Indexed by command id. A null entry is a command whose work lives in
// another subsystem that is not connected to the dispatcher yet: it runs
// nothing and leaves the result empty.
constexpr CommandHandler kHandlers[21] = {
    /* 0 */ nullptr,
    /* 1 */ GetConfig,
    /* 2 */ CheckUpdate,
    /* 3 */ SaveSettings,
    /* 4 */ LoadSettings,
    /* 5 */ GetVersion,
    /* 6 */ MessageBoxCommand,
    /* 7 */ OpenIE,
    /* 8 */ GetData,
    /* 9 */ IsKeyConnect,
    /* 10 */ DoCheck,
    /* 11 */ DoAutoStart,
    /* 12 do_fix */ DoFixOrInstall,
    /* 13 do_install */ DoFixOrInstall,
    /* 14 */ DoUninstall,
    /* 15 has no command */ nullptr,
    /* 16 */ GetPageNumber,
    /* 17 */ GetKeyInfo,
    /* 18 */ KeyConnect,
    /* 19 */ ChangePin,
    /* 20 */ SystemIs32Bit,
};

}  // namespace

// Example: a VT_I4 of 10 is used as the id directly without consulting the table; a name the table
// does not know gives 0, which the dispatcher treats as no command.
int32_t CommandIdOf(const CommandTable& table, const Variant& command) {
  if (command.IsI4()) return command.intVal();
  if (command.IsText()) return FindCommandId(table, command.bstrVal()).value_or(0);
  return 0;
}

CommandServices ProgramCommandServices() {
  CommandServices services;
  services.table = &TheApp().Commands();
  services.settings = &MainProgramSettings();
  // The lambdas call into the application each time they run rather than capturing values now, so
  // get_page_number reads the current page number on every call.
  services.pageNumber = [] { return TheApp().PageNumber(); };
  services.openInIE = [](std::wstring_view url) { return OpenInIE(url); };
  services.isNative64Bit = [] { return IsNative64Bit(); };
  services.keyItemModel = &Assistant::GlobalConfigModel();
  services.startItemProcess = [](std::string_view list) { return StartItemProcess(list); };
  services.work = &ProgramWorkServices();
  return services;
}

Variant& DispatchCommandWith(const CommandServices& services, Variant& result, UI::IDVDialog* host,
                             const Variant& command, const Variant& arg1, const Variant& arg2,
                             const Variant&, const Variant&) {
  // Clearing first means an unknown id, a null slot or a handler that sets nothing returns an
  // empty variant rather than the caller's previous value.
  result.Clear();
  const int32_t id = CommandIdOf(*services.table, command);
  // Ids outside 1..20 and the null slots 0 and 15 stop here; for example, id 21 or -1 runs
  // nothing.
  if (id <= 0 || id >= static_cast<int32_t>(std::size(kHandlers)) || !kHandlers[id]) return result;
  Call call{services, result, host, arg1, arg2};
  kHandlers[id](call);
  return result;
}

Variant& DispatchCommand(Variant& result, UI::IDVDialog* host, const Variant& command,
                         const Variant& arg1, const Variant& arg2, const Variant& arg3,
                         const Variant& arg4) {
  // A function-local static is initialised once, thread-safely, on the first dispatch.
  // ProgramCommandServices reaches the application object and the global models at that moment, so
  // they must exist before the first command arrives.
  static const CommandServices services = ProgramCommandServices();
  return DispatchCommandWith(services, result, host, command, arg1, arg2, arg3, arg4);
}

}  // namespace Vantrel
