// The page host: the program's window showing its HTML page, the page's
// external object, and the program's calls into the page.
//
// Threads: CreateDVDialog, SetSize and the destruction run on the UI thread
// (the thread that created the host). GetHwnd and the script operations
// (CallScript, SetScriptVariable, GetScriptVariable, ExecScript,
// CreateScriptObject, SetObjectProperty, ShowMessageBox) may be called from
// any thread: from another thread they wait until the page has performed
// them, as a SendMessageW to the window waits.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bankassist/pagehost/page_resources.h"
#include "bankassist/pagehost/variant.h"
#include "platform/winerror.h"
#include "platform/window.h"

namespace Vantrel::UI {

class IDVDialog;

// The command handler: (result out, host, command, arg1..arg4), returning
// `result`. Called on the UI thread (callc, "ui_notify") and on the job thread.
using DVCommandCallback = std::function<Variant&(Variant& result, IDVDialog* host,
                                                 const Variant& command, const Variant& arg1,
                                                 const Variant& arg2, const Variant& arg3,
                                                 const Variant& arg4)>;
// Forwarded window messages: (host, message, wParam, lParam) -> result.
using DVMessageCallback =
    std::function<intptr_t(IDVDialog* host, uint32_t message, uintptr_t wParam, intptr_t lParam)>;

// A pop-up menu for the page's ui_menu element; a chosen entry comes back to
// the message handler as message 0x111 with lParam its command id.
struct MenuEntry {
  uint32_t commandId = 0;
  std::wstring text;  // empty: a separator
};
using DVMenu = std::vector<MenuEntry>;
using DVMenuProvider = std::function<DVMenu(IDVDialog* host)>;

// A message box: window title, main instruction, content, an icon by kind
// and the buttons (id and caption; none: one OK button with id 1).
enum class MessageIcon { None, Information, Warning, Question, Shield, Error };
struct MessageBoxButton {
  int32_t id = 1;
  std::wstring text;
};
struct MessageBoxRequest {
  std::wstring title;
  std::wstring instruction;
  std::wstring content;
  MessageIcon icon = MessageIcon::None;
  std::vector<MessageBoxButton> buttons;
};
inline constexpr int32_t IDOK = 1;

inline constexpr uint32_t kHtmlResourcePage = 129;

struct DVDialogCreateInfo {
  uint32_t size = sizeof(DVDialogCreateInfo);
  Platform::Window* parent = nullptr;
  const wchar_t* title = nullptr;
  bool hasCaption = false;
  int32_t width = -1;   // -1: the page's width
  int32_t height = -1;  // -1: the page's height
  // Where the page's resources come from (ProgramResources() for the
  // program's own); empty: nothing is served.
  ResourceLookup resourceModule;
  std::string icon;  // big and small window icon: image bytes (ICO, PNG, ...); may be empty
  DVMenu menu;
  DVMenuProvider menuProvider;
  uint32_t htmlResourceId = kHtmlResourcePage;
  const wchar_t* htmlResourceName = nullptr;  // used instead of the number when given
  const wchar_t* url = nullptr;               // a start address of the page's server, when given
  DVCommandCallback commandHandler;
  DVMessageCallback messageHandler;
  // How the program reaches the outside: opening an address the page wanted
  // in a new window (in the desktop's browser), and starting the command
  // line of a page viewer given by VANTREL_BROWSER (-1 when it fails).
  std::function<void(const std::wstring& url)> openInBrowser;
  std::function<int32_t(const std::wstring& commandLine)> runCommandLine;
  // Addresses of sites whose files the page may read in the program's window
  // although their servers send no cross-origin headers (the bank's server).
  std::vector<std::string> crossOriginReadable;
};

class IDVDialog {
 public:
  virtual ~IDVDialog() = default;
  // The window, null when the page is shown without one.
  virtual Platform::Window* GetHwnd() = 0;
  virtual HRESULT SetSize(int32_t width, int32_t height) = 0;
  // `args` holds `count` arguments, last argument first.
  virtual HRESULT CallScript(std::wstring_view name, const Variant* args, uint32_t count,
                             Variant* result) = 0;
  virtual HRESULT SetScriptVariable(std::wstring_view name, const Variant& value) = 0;
  virtual HRESULT GetScriptVariable(std::wstring_view name, Variant* value) = 0;
  virtual HRESULT ExecScript(std::wstring_view code) = 0;
  // Constructs `new <constructorName>()` in the page, stores the new object
  // in `object` and returns what `filler(object)` returns.
  virtual HRESULT CreateScriptObject(std::wstring_view constructorName, Variant* object,
                                     const std::function<HRESULT(const Variant& object)>& filler) = 0;
  // Sets a property of a script object the program holds (for fillers).
  virtual HRESULT SetObjectProperty(const Variant& object, std::wstring_view name,
                                    const Variant& value) = 0;
  // A message box owned by the window, or drawn in the page when there is
  // no window; returns the id of the button that closed it.
  virtual int32_t ShowMessageBox(const MessageBoxRequest& request) = 0;
  // The address the page is served at.
  virtual std::string PageUrl() const = 0;
  // Brings the window to the front; nothing without a window. Threads: any
  // (waits until the UI thread has done it).
  virtual void BringToFront() {}
  // Empties the window's browser data of that kind; false without a window,
  // as the browser then belongs to another program. Threads: any (waits).
  virtual bool ClearBrowsingData(Platform::BrowsingData) { return false; }
};

// Null when `info` is null or its size is wrong, or the host cannot start.
// The caller owns the result and deletes it, which closes the window.
IDVDialog* CreateDVDialog(const DVDialogCreateInfo* info);

}  // namespace Vantrel::UI
