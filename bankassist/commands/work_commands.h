// The commands that drive the assistant's work: "get_config",
// "check_update", "get_data", "do_check", "do_fix", "do_install",
// "do_uninstall"; the update question and the download progress handler.
//
// Threads: the commands run on the job thread (the page calls them
// asynchronously) and also work on the UI thread; OnDownloadProgress runs on
// the thread that downloads.
#pragma once
#include <cstdint>

#include "bankassist/commands/work_services.h"
#include "bankassist/engine/http/download_progress.h"
#include "bankassist/pagehost/dvdialog.h"

namespace Vantrel {

// The answers of the update question.
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

// The message when the configuration cannot be had; the run then ends.
inline constexpr wchar_t kConfigFailedMessage[] = L"获取配置失败，请检查您的网络。";

void GetConfigCommand(const WorkServices& services, UI::IDVDialog* host, UI::Variant& result);
// `quiet` as the page sent it: any non-zero number or true is quiet.
void CheckUpdateCommand(const WorkServices& services, UI::IDVDialog* host, const UI::Variant& quiet);
void GetDataCommand(const WorkServices& services, UI::Variant& result, const UI::Variant& name);

// True when the page's value is quiet: its 32-bit value is not 0.
bool IsQuiet(const UI::Variant& value);

// "发现更新" with the buttons "立即更新" (IDYES) and "稍后更新" (IDNO), in
// `host`'s window or the process's; IDNO when there is nowhere to ask.
int32_t AskToUpdate(UI::IDVDialog* host);

// Takes the report's item (through its context) as the current download
// item, -1 without one, and calls the page's "setProgress"(ok, percent,
// item). Always lets the download go on.
int ReportDownloadProgress(const WorkServices& services, UI::IDVDialog* host,
                           const Network::DownloadProgress& report);
// The program's handler: its services and page host. Installed at start-up.
int OnDownloadProgress(const Network::DownloadProgress* report);

}  // namespace Vantrel
