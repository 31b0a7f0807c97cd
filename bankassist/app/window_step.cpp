// The window step of the run: the page host shows the program's page (start-up
// step 9) and the main loop runs while it exists (step 10).
#include "bankassist/app/app.h"
#include "bankassist/app/main_loop.h"
#include "bankassist/app/process_helpers.h"
#include "bankassist/commands/dispatch.h"
#include "bankassist/commands/show_message.h"
#include "bankassist/engine/config/config_retrieval.h"
#include "bankassist/pagehost/dvdialog.h"
#include "bankassist/system/browser_data.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

// The SSL and cache repairs empty the data of the browser in the program's
// own window; the host carries the calls to the UI thread.
class PageBrowserCleaner final : public System::IBrowserDataCleaner {
 public:
  explicit PageBrowserCleaner(UI::IDVDialog* host) : host_(host) {}
  bool ClearTlsState() override {
    return host_->ClearBrowsingData(Platform::BrowsingData::TlsState);
  }
  void ClearCacheHistoryAndCookies() override {
    host_->ClearBrowsingData(Platform::BrowsingData::CacheHistoryAndCookies);
  }

 private:
  UI::IDVDialog* host_;
};

}  // namespace

void RunWindowStep(CDovraneApp&) {
  const std::wstring title = MessageText(kTitleStringId).Resolve();
  UI::DVDialogCreateInfo info;
  info.title = title.c_str();
  info.hasCaption = false;
  info.width = -1;
  info.height = -1;
  info.resourceModule = UI::ProgramResources();
  if (const auto* self = Platform::ResourceModule::Self())
    if (const std::string* icon = self->Find(Platform::RT_GROUP_ICON, 128)) info.icon = *icon;
  info.htmlResourceId = UI::kHtmlResourcePage;
  info.commandHandler = DispatchCommand;
  info.openInBrowser = [](const std::wstring& url) { OpenInIE(url); };
  info.runCommandLine = [](const std::wstring& commandLine) {
    return RunCommandLine(commandLine, false, true);
  };
  // The page reads the bank's notice file from the configuration server,
  // which sends no cross-origin headers.
  info.crossOriginReadable = {Text::ToUtf8(Assistant::ConfigUrl())};
  UI::IDVDialog* host = UI::CreateDVDialog(&info);
  if (!host) return;  // no window: straight to the shutdown
  SetProcessPageHost(host);
  // A page shown by another program (or by none) keeps its browser data
  // there: no cleaner then.
  PageBrowserCleaner cleaner(host);
  if (host->GetHwnd()) System::SetBrowserDataCleaner(&cleaner);
  RunMainLoop();
  System::SetBrowserDataCleaner(nullptr);
  SetProcessPageHost(nullptr);
  delete host;
}

}  // namespace Vantrel
