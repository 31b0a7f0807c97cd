/*
 * Carries out the work commands over one WorkServices bundle. get_config loads the configuration
 * and sends each item's name, type, keyid and flag to the page. check_update asks the check-fix
 * engine whether the app-info item needs updating, then tells or asks the user, and restarts the
 * program after a satisfied install. get_data reads one named data value. Download reports arrive
 * through OnDownloadProgress, which passes the process's services and page host to
 * ReportDownloadProgress, and that forwards the item and percent to the page script.
 */
#include "bankassist/commands/work_commands.h"

#include <cmath>

#include "bankassist/commands/detail_lists.h"
#include "bankassist/commands/run_checkfix.h"
#include "bankassist/commands/show_message.h"
#include "bankassist/engine/checkfix/checkfix_engine.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

using UI::Variant;

// String resources of the update messages.
constexpr int kUpdateOffered = 104;    // "应用程序有更新发布" / "是否立即应用"
constexpr int kUpdateRequired = 105;   // "应用程序有重要更新" / "需要立即应用"
constexpr int kUpdateFound = 106;      // "发现更新"
constexpr int kUpdateNow = 107;        // "立即更新"
constexpr int kUpdateLater = 108;      // "稍后更新"
constexpr int kUpToDate = 109;         // "您的网银助手已是最新版本"

// These are the keys sent for each item, in this order; SendItemInfo is called once per key, so
// each item gets four calls with its index.
constexpr const char* kItemInfoKeys[] = {"name", "type", "keyid", "flag"};

}  // namespace

void GetConfigCommand(const WorkServices& services, UI::IDVDialog* host, Variant&) {
  // A missing loader counts as a failure, as does a negative HRESULT; the run is then ended and no
  // item is sent.
  if (!services.loadConfiguration || Failed(services.loadConfiguration())) {
    ShowMessage(nullptr, kTitleStringId, kConfigFailedMessage, L"错误", 5);
    if (services.endRun) services.endRun();
    return;
  }
  for (size_t i = 0; i < services.model->ItemCount(); ++i) {
    const Assistant::ConfigItem& item = *services.model->GetItem(i);
    for (const char* key : kItemInfoKeys) {
      SendItemInfo(host, static_cast<uint32_t>(i), key, Text::FromUtf8(GetAttribute(item, key)));
    }
  }
}

bool IsQuiet(const Variant& value) {
  switch (value.type()) {
    case UI::VT_I4:
    case UI::VT_INT:
    case UI::VT_UI4:
    case UI::VT_BOOL: return value.intVal() != 0;
    // A double is rounded to the nearest integer first, so 0.4 is not quiet and 0.6 is, because it
    // rounds to 1.
    case UI::VT_R8: return static_cast<int32_t>(std::lround(value.dblVal())) != 0;
    default: return false;
  }
}

int32_t AskToUpdate(UI::IDVDialog* host) {
  // Without a host the process's page host is asked; when neither exists the answer is IDNO, so
  // the update is declined.
  UI::IDVDialog* owner = host ? host : ProcessPageHost();
  if (!owner) return IDNO;
  UI::MessageBoxRequest request;
  request.title = MessageText(kTitleStringId).Resolve();
  request.instruction = MessageText(kUpdateFound).Resolve();
  request.content = MessageText(kUpdateOffered).Resolve();
  request.icon = UI::MessageIcon::None;
  request.buttons = {{IDYES, MessageText(kUpdateNow).Resolve()},
                     {IDNO, MessageText(kUpdateLater).Resolve()}};
  return owner->ShowMessageBox(request);
}

void CheckUpdateCommand(const WorkServices& services, UI::IDVDialog* host, const Variant& quiet) {
  Assistant::CheckFixEngine engine(*services.kinds);
  Assistant::ConfigItem& appInfo = services.model->GetAppInfo();
  bool mandatory = false;
  UI::IDVDialog* window = host ? host : ProcessPageHost();
  // After its messages the window comes back to the front.
  auto bringToFront = [window] {
    if (window) window->BringToFront();
  };
  // False means the app-info item checked as satisfied; the up-to-date message then appears only
  // when the page did not ask for quiet.
  if (!engine.CheckUpdate(appInfo, &mandatory)) {
    if (IsQuiet(quiet)) return;
    ShowMessage(nullptr, kTitleStringId, kUpToDate, MessageText(), 1);
    bringToFront();
    return;
  }
  bool install = true;
  // A mandatory update only informs the user: install stays true, so there is no choice to make.
  if (mandatory) {
    ShowMessage(nullptr, kTitleStringId, kUpdateRequired, kUpdateFound, 1);
  } else {
    install = AskToUpdate(host) == IDYES;
  }
  bringToFront();
  // The update's download has no item: its reports go to the page with -1.
  if (install && engine.InstallItem(0, appInfo) == Assistant::CheckFixCode::Satisfied &&
      services.restartProgram)
    services.restartProgram();
}

void GetDataCommand(const WorkServices& services, Variant& result, const Variant& name) {
  if (!name.IsText()) return;
  result = Variant::Text(
      Text::FromUtf8(services.model->GetDataValue(Text::ToUtf8(name.bstrVal()))));
}

int ReportDownloadProgress(const WorkServices& services, UI::IDVDialog* host,
                           const Network::DownloadProgress& report) {
  int32_t item = -1;
  // A report is matched to an item only when its context is the address of the installing-item
  // slot. Any other context, such as the 0 that CheckUpdateCommand passes to InstallItem, gives
  // -1.
  if (report.context == reinterpret_cast<uintptr_t>(&InstallingItemSlot())) item = InstallingItemSlot();
  if (services.currentDownloadItem) *services.currentDownloadItem = item;
  if (host) {
    // Script order (ok, percent, item); the bridge wants the last first.
    Variant args[] = {Variant::Int(item, UI::VT_INT), Variant::Int(report.percent, UI::VT_INT),
                      Variant::Bool(report.ok != 0)};
    host->CallScript(L"setProgress", args, 3, nullptr);
  }
  return 0;
}

int OnDownloadProgress(const Network::DownloadProgress* report) {
  if (!report) return 0;
  return ReportDownloadProgress(ProgramWorkServices(), ProcessPageHost(), *report);
}

}  // namespace Vantrel
