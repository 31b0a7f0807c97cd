// The page host behind IDVDialog: the bridge server, the channel to the page
// and, unless the run is headless, the window.
#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <thread>

#include "bankassist/pagehost/bridge_server.h"
#include "bankassist/pagehost/dvdialog.h"
#include "bankassist/pagehost/page_channel.h"

namespace Vantrel::UI {

// What shows the page: the program's window, nothing (the address is
// printed), or another program given the address.
enum class PageViewer { Window, None, Command };
struct ViewerChoice {
  PageViewer viewer = PageViewer::Window;
  std::wstring command;
};
// From VANTREL_BROWSER: unset or empty, "none", or a command line.
ViewerChoice ViewerFromEnvironment();

// Cuts the text at its last "#" and lower-cases it.
std::string NormalizePageUrl(std::string_view url);

class CDVDialog : public IDVDialog, public std::enable_shared_from_this<CDVDialog> {
 public:
  // Threads: UI thread. Null when the server or the window cannot start.
  static std::shared_ptr<CDVDialog> Create(const DVDialogCreateInfo& info, const ViewerChoice& viewer);
  ~CDVDialog() override;

  // IDVDialog.
  Platform::Window* GetHwnd() override;
  HRESULT SetSize(int32_t width, int32_t height) override;
  HRESULT CallScript(std::wstring_view name, const Variant* args, uint32_t count,
                     Variant* result) override;
  HRESULT SetScriptVariable(std::wstring_view name, const Variant& value) override;
  HRESULT GetScriptVariable(std::wstring_view name, Variant* value) override;
  HRESULT ExecScript(std::wstring_view code) override;
  HRESULT CreateScriptObject(std::wstring_view constructorName, Variant* object,
                             const std::function<HRESULT(const Variant& object)>& filler) override;
  HRESULT SetObjectProperty(const Variant& object, std::wstring_view name,
                            const Variant& value) override;
  int32_t ShowMessageBox(const MessageBoxRequest& request) override;
  std::string PageUrl() const override;
  void BringToFront() override;
  bool ClearBrowsingData(Platform::BrowsingData kind) override;

  // Calls a script callback as callback.call(callback, result) (operation 2).
  // Threads: any.
  HRESULT CallCallback(const Variant& callback, const Variant& result);
  // The page's callc and asyncallc. Threads: UI thread / any.
  Variant ExternalCallC(const std::array<Variant, 5>& args);
  void ExternalAsyncCallC(const std::array<Variant, 6>& args);
  bool HasCommandHandler() const { return static_cast<bool>(commandHandler_); }
  Variant RunCommand(const std::array<Variant, 5>& args);

  // Ends the bridge and destroys the window; waiting calls fail. UI thread.
  void Close();

 private:
  explicit CDVDialog(const DVDialogCreateInfo& info);
  bool Start(const ViewerChoice& viewer);
  bool OpenWindow(const std::string& title);
  PageAnswer PageCall(nlohmann::json call);

  void OnDocumentReady(const std::string& url);
  void OnDocumentComplete(const std::string& url, int width, int height);
  void OnElementEvent(const std::string& id, const std::string& event);
  bool AllowNavigation(const std::string& url);
  void OnNewWindow(const std::string& url);
  void OnMenuCommand(uint32_t commandId);
  void EndRun();
  int32_t ShowWindowDialog(const MessageBoxRequest& request);
  // Hands the channel's messages to the window, which runs them in the page.
  void CarryMessagesThroughWindow();
  void RunInPage(const std::string& message);  // UI thread

  // Runs `op` with the window on the UI thread, carried there and waited for
  // when called from another thread; `fallback` when there is no window.
  template <typename T>
  T WithWindow(std::function<T(CDVDialog& self)> op, T fallback);

  const std::thread::id uiThread_;
  DVCommandCallback commandHandler_;
  DVMessageCallback messageHandler_;
  DVMenuProvider menuProvider_;
  DVMenu menu_;
  std::string icon_;
  std::string title_;
  bool hasCaption_;
  Platform::Window* parent_;
  std::wstring startResource_;
  ResourceLookup resources_;
  std::function<void(const std::wstring&)> openInBrowser_;
  std::function<int32_t(const std::wstring&)> runCommandLine_;
  std::vector<std::string> crossOriginReadable_;
  int32_t width_, height_;

  std::shared_ptr<PageChannel> channel_;
  std::unique_ptr<BridgeServer> server_;
  PageViewer viewer_ = PageViewer::None;  // set once by Start
  std::unique_ptr<Platform::Window> window_;
  std::string pageUrl_;
  std::string currentUrl_;         // UI thread: normalised, empty until the first document
  int bodyWidth_ = -1, bodyHeight_ = -1;  // UI thread: the last measured body size
  std::atomic<bool> closed_{false};
};

}  // namespace Vantrel::UI
