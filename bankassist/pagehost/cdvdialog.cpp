/*
 * Hosts a program's page: it starts a BridgeServer with a PageChannel, then shows the page in a
 * window of its own, prints its address, or passes the address to a command taken from
 * VANTREL_BROWSER. Calls from the page return through handlers that hold only weak pointers, so a
 * host that is gone ignores them. Calls from the program into the page are JSON messages with an
 * op, sent through PageCall. With the window viewer, the channel's messages run as script in the
 * window. Window work from other threads goes to the UI thread through WithWindow, and
 * CreateDVDialog hands out a DVDialogOwner whose deletion closes the host.
 */
#include "bankassist/pagehost/cdvdialog.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "bankassist/pagehost/external_async.h"
#include "bankassist/pagehost/jobs.h"
#include "platform/dialog.h"
#include "platform/mainloop.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"

namespace Vantrel::UI {

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Passed to messageHandler_ for menu commands, with the command id as the last argument.
constexpr uint32_t WM_COMMAND_FORWARD = 0x111;

std::string Utf8(std::wstring_view text) { return Text::ToUtf8(text); }

// The program's file name as a path segment of the page's address.
std::string ProgramSegment() {
  // Every character other than letters, digits, '.', '-' and '_' becomes '_', so "my app.exe"
  // gives "my_app.exe"; an empty name falls back to "program".
  std::string name = Paths::BaseName(Paths::ExecutablePath());
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  return name.empty() ? std::string("program") : name;
}

std::string StripTrailingSlash(std::string url) {
  if (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// Numbers the icon for the page's own dialog op; None gives 0.
int MessageKind(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return 1;
    case MessageIcon::Warning: return 2;
    case MessageIcon::Question: return 3;
    case MessageIcon::Shield: return 4;
    case MessageIcon::Error: return 5;
    case MessageIcon::None: break;
  }
  return 0;
}

Platform::DialogIcon DialogIconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return Platform::DialogIcon::Information;
    case MessageIcon::Warning: return Platform::DialogIcon::Warning;
    case MessageIcon::Question: return Platform::DialogIcon::Question;
    case MessageIcon::Shield: return Platform::DialogIcon::Shield;
    case MessageIcon::Error: return Platform::DialogIcon::Error;
    case MessageIcon::None: break;
  }
  return Platform::DialogIcon::None;
}

// Runs `task` on the UI thread and waits for its value, as SendMessageW
// does; gives up when the host closes before the task ran.
template <typename T>
std::optional<T> RunOnUiThread(std::function<T()> task, const std::atomic<bool>& closed) {
  // The state is shared with the posted task, so a task that runs after this function gave up
  // still writes into live memory.
  struct State {
    std::mutex lock;
    std::condition_variable done;
    std::optional<T> value;
  };
  auto state = std::make_shared<State>();
  Platform::PostToMainThread([state, task = std::move(task)] {
    T value = task();
    {
      std::lock_guard lock(state->lock);
      state->value = std::move(value);
    }
    state->done.notify_all();
  });
  std::unique_lock lock(state->lock);
  while (!state->value && !closed.load()) state->done.wait_for(lock, 200ms);
  return std::move(state->value);
}

}  // namespace

// If the variable is unset or empty, the built-in window is used. The value "none" only prints the
// address, and any other value is a command line to which Start appends the quoted address.
ViewerChoice ViewerFromEnvironment() {
  const char* value = std::getenv("VANTREL_BROWSER");
  if (!value || !*value) return {PageViewer::Window, {}};
  if (std::string_view(value) == "none") return {PageViewer::None, {}};
  return {PageViewer::Command, Text::FromUtf8(value)};
}

std::string NormalizePageUrl(std::string_view url) {
  std::string text(url.substr(0, url.rfind('#')));
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The constructing thread is recorded as the UI thread, and WithWindow compares against it.
CDVDialog::CDVDialog(const DVDialogCreateInfo& info)
    : uiThread_(std::this_thread::get_id()),
      commandHandler_(info.commandHandler),
      messageHandler_(info.messageHandler),
      menuProvider_(info.menuProvider),
      menu_(info.menu),
      icon_(info.icon),
      title_(info.title ? Utf8(info.title) : std::string()),
      hasCaption_(info.hasCaption),
      parent_(info.parent),
      resources_(info.resourceModule),
      openInBrowser_(info.openInBrowser),
      runCommandLine_(info.runCommandLine),
      crossOriginReadable_(info.crossOriginReadable),
      width_(info.width),
      height_(info.height) {
  // The start page is chosen in this order: info.url, the named HTML resource, or the numeric id
  // as text, e.g. 101 becomes "101".
  if (info.url && *info.url) startResource_ = info.url;
  else if (info.htmlResourceName && *info.htmlResourceName) startResource_ = info.htmlResourceName;
  else startResource_ = std::to_wstring(info.htmlResourceId);
}

std::shared_ptr<CDVDialog> CDVDialog::Create(const DVDialogCreateInfo& info,
                                             const ViewerChoice& viewer) {
  // Start takes weak_from_this for every callback, so the shared_ptr must own the object before
  // Start runs. A failed Start still closes the host so the server thread stops.
  std::shared_ptr<CDVDialog> host(new CDVDialog(info));
  if (!host->Start(viewer)) {
    host->Close();
    return nullptr;
  }
  return host;
}

bool CDVDialog::Start(const ViewerChoice& viewer) {
  std::weak_ptr<CDVDialog> weak = weak_from_this();
  channel_ = std::make_shared<PageChannel>(uiThread_);
  channel_->SetOnPageGone([weak] {
    Platform::PostToMainThread([weak] {
      if (auto self = weak.lock()) self->EndRun();
    });
  });
  BridgeHandlers handlers;
  // A callc that arrives after the host is gone answers with an empty Variant.
  handlers.callc = [weak](const std::array<Variant, 5>& args) {
    auto self = weak.lock();
    return self ? self->ExternalCallC(args) : Variant();
  };
  handlers.asyncallc = [weak](const std::array<Variant, 6>& args) {
    if (auto self = weak.lock()) self->ExternalAsyncCallC(args);
  };
  handlers.documentReady = [weak](const std::string& url) {
    if (auto self = weak.lock()) self->OnDocumentReady(url);
  };
  handlers.documentComplete = [weak](const std::string& url, int width, int height) {
    if (auto self = weak.lock()) self->OnDocumentComplete(url, width, height);
  };
  handlers.elementEvent = [weak](const std::string& id, const std::string& event) {
    if (auto self = weak.lock()) self->OnElementEvent(id, event);
  };
  server_ = std::make_unique<BridgeServer>(ProgramSegment(), resources_, channel_, std::move(handlers));
  if (!server_->Start()) {
    std::fprintf(stderr, "bankassist: the page server cannot start\n");
    return false;
  }
  std::wstring start = startResource_;
  pageUrl_ = start.rfind(L"http", 0) == 0 ? Utf8(start) : server_->ResourceUrl(Utf8(start));

  viewer_ = viewer.viewer;
  switch (viewer.viewer) {
    case PageViewer::Window:
      if (!OpenWindow(title_)) return false;
      // The carrier is set before the first load, so program messages go through the window from
      // the start.
      CarryMessagesThroughWindow();
      window_->LoadUrl(pageUrl_);
      return true;
    case PageViewer::None:
      std::printf("%s\n", pageUrl_.c_str());
      std::fflush(stdout);
      return true;
    case PageViewer::Command: {
      std::wstring commandLine = viewer.command + L" \"" + Text::FromUtf8(pageUrl_) + L"\"";
      // A missing runner or a result of -1 counts as failure; any other value counts as started.
      if (!runCommandLine_ || runCommandLine_(commandLine) == -1) {
        std::fprintf(stderr, "bankassist: cannot start the page viewer %s\n",
                     Utf8(viewer.command).c_str());
        return false;
      }
      return true;
    }
  }
  return false;
}

bool CDVDialog::OpenWindow(const std::string& title) {
  std::weak_ptr<CDVDialog> weak = weak_from_this();
  Platform::WindowOptions options;
  options.title = title;
  options.framed = hasCaption_;
  options.width = width_ > 0 ? width_ : 0;
  options.height = height_ > 0 ? height_ : 0;
  options.icon = icon_;
  options.owner = parent_;
  options.crossOriginReadable = crossOriginReadable_;
  Platform::WindowCallbacks callbacks;
  callbacks.closed = [weak] {
    if (auto self = weak.lock()) self->EndRun();
  };
  callbacks.allowNavigation = [weak](const std::string& url) {
    auto self = weak.lock();
    return self && self->AllowNavigation(url);
  };
  callbacks.newWindow = [weak](const std::string& url) {
    if (auto self = weak.lock()) self->OnNewWindow(url);
  };
  // The channel is closed before the run ends.
  callbacks.pageGone = [weak] {
    if (auto self = weak.lock()) {
      self->channel_->Close();
      self->EndRun();
    }
  };
  callbacks.menuCommand = [weak](uint32_t id) {
    if (auto self = weak.lock()) self->OnMenuCommand(id);
  };
  window_ = Platform::Window::Create(options, std::move(callbacks));
  if (!window_) {
    std::fprintf(stderr, "bankassist: cannot open the window (no display?)\n");
    return false;
  }
  window_->CenterOnScreen();
  window_->Show(Platform::ShowState::Normal);
  return true;
}

// The engine carries a message into the page and its answer back in one
// trip, where the event stream and an answer request take two.
void CDVDialog::CarryMessagesThroughWindow() {
  std::weak_ptr<CDVDialog> weak = weak_from_this();
  // The carrier may be called from any thread; each message is posted to the UI thread, where
  // RunInPage runs it.
  channel_->SetCarrier([weak](const std::string& message) {
    Platform::PostToMainThread([weak, message] {
      if (auto self = weak.lock()) self->RunInPage(message);
    });
  });
}

void CDVDialog::RunInPage(const std::string& message) {
  const json parsed = json::parse(message, nullptr, false);
  const json* id = parsed.is_object() && parsed.contains("id") ? &parsed["id"] : nullptr;
  // A message whose id is missing or not unsigned gets callId 0, and no answer is delivered for
  // it.
  const uint64_t callId = id && id->is_number_unsigned() ? id->get<uint64_t>() : 0;  // 0: a notice
  std::weak_ptr<PageChannel> weakChannel = channel_;
  // The channel is held weakly, so a script result that arrives after the host released it is
  // dropped.
  auto answered = [weakChannel, callId](std::optional<std::string> text) {
    auto channel = weakChannel.lock();
    if (!channel || callId == 0) return;
    if (text && text->empty()) return;  // answered later, as a drawn dialog is
    std::string error;
    auto read = text ? ReadPageAnswer(json::parse(*text, nullptr, false), channel->Binder(), &error)
                     : std::nullopt;
    if (read) {
      channel->Deliver(read->id, std::move(read->answer));
    } else {
      // No text, or an unreadable answer, still releases the caller under its own id with
      // RPC_E_DISCONNECTED.
      channel->Deliver(callId, {RPC_E_DISCONNECTED, {}});
    }
  };
  if (!window_) return answered(std::nullopt);
  // The message becomes a JSON string literal, e.g. {"id":3} becomes "{\"id\":3}"; invalid UTF-8
  // is replaced rather than thrown on.
  const std::string literal = json(message).dump(-1, ' ', false, json::error_handler_t::replace);
  window_->RunScript("window.__vantrelReceive(" + literal + ")", std::move(answered));
}

CDVDialog::~CDVDialog() { Close(); }

void CDVDialog::Close() {
  // exchange makes the body run once, whether Close is reached from Create, from DVDialogOwner or
  // from the destructor.
  if (closed_.exchange(true)) return;
  if (channel_) channel_->Close();
  if (server_) server_->Stop();
  // The window belongs to the UI thread; a late job thread holding the last
  // reference never gets here with a window left.
  window_.reset();
}

void CDVDialog::EndRun() {
  // A closed window or a page that went away ends the run, as WM_CLOSE does.
  if (channel_) channel_->Close();
  Platform::PostQuit();
}

Platform::Window* CDVDialog::GetHwnd() { return window_.get(); }

std::string CDVDialog::PageUrl() const { return pageUrl_; }

HRESULT CDVDialog::SetSize(int32_t width, int32_t height) {
  // -1 means the measured body size: after a 640x480 body, SetSize(-1, 400) gives 640x400. Before
  // any measurement it returns E_POINTER and stores nothing.
  if (width == -1 || height == -1) {
    if (bodyWidth_ < 0) return E_POINTER;  // no document measured yet
    if (width == -1) width = bodyWidth_;
    // The page area is sized directly here, so a frame needs no allowance.
    if (height == -1) height = bodyHeight_;
  }
  // The requested size is stored even without a window, and OnDocumentComplete reapplies it after
  // each load.
  width_ = width;
  height_ = height;
  if (window_ && !window_->Resize(width, height)) return E_FAIL;
  return S_OK;
}

void CDVDialog::OnDocumentReady(const std::string& url) { currentUrl_ = NormalizePageUrl(url); }

void CDVDialog::OnDocumentComplete(const std::string& url, int width, int height) {
  // bodyWidth_ stays negative until the first complete notice, so only the first load recenters
  // the window.
  bool first = bodyWidth_ < 0;
  bodyWidth_ = width;
  bodyHeight_ = height;
  // Reapplies the stored size, so a stored -1 follows the new body size.
  SetSize(width_, height_);
  if (first && window_) window_->CenterOnScreen();
  currentUrl_ = NormalizePageUrl(url);
}

bool CDVDialog::AllowNavigation(const std::string& url) {
  const std::string target = StripTrailingSlash(NormalizePageUrl(url));
  // The page never leaves the program's own resources.
  if (target.rfind(NormalizePageUrl(server_->BaseUrl()), 0) != 0) return false;
  // A target equal to the current page, ignoring fragment, case and one trailing slash, is
  // refused. Before the first notice, every target inside the base is allowed.
  return currentUrl_.empty() || target != StripTrailingSlash(currentUrl_);
}

void CDVDialog::OnNewWindow(const std::string& url) {
  if (!url.empty() && openInBrowser_) openInBrowser_(Text::FromUtf8(url));
}

void CDVDialog::OnElementEvent(const std::string& id, const std::string& event) {
  // ui_title acts only on mousedown, starting a move drag; the other ids act only on click.
  if (id == "ui_title") {
    if (event == "mousedown" && window_) window_->BeginMoveDrag();
    return;
  }
  if (event != "click") return;
  if (id == "ui_quit") {
    Platform::PostQuit();
  } else if (id == "ui_maximize" && window_) {
    window_->Show(Platform::ShowState::Maximized);
  } else if (id == "ui_restore" && window_) {
    window_->Show(Platform::ShowState::Restored);
  } else if (id == "ui_minimize" && window_) {
    window_->Show(Platform::ShowState::Minimized);
  } else if (id == "ui_menu" && window_) {
    // A provider, when set, builds the menu fresh on each click. An empty menu shows nothing but
    // still notifies the command handler.
    DVMenu menu = menuProvider_ ? menuProvider_(this) : menu_;
    std::vector<Platform::PopupMenuEntry> entries;
    for (const auto& entry : menu) entries.push_back({entry.commandId, Utf8(entry.text)});
    if (!entries.empty()) window_->ShowPopupMenu(entries);
  } else if (id != "ui_close") {
    return;  // not a window button
  }
  // ui_close is the dialog's cancel action, which does nothing.
  if (commandHandler_) {
    Variant result;
    commandHandler_(result, this, Variant::Text(L"ui_notify"), Variant::Text(Text::FromUtf8(id)),
                    Variant(), Variant(), Variant());
  }
}

void CDVDialog::OnMenuCommand(uint32_t commandId) {
  if (messageHandler_) messageHandler_(this, WM_COMMAND_FORWARD, 0, static_cast<intptr_t>(commandId));
}

Variant CDVDialog::RunCommand(const std::array<Variant, 5>& args) {
  Variant result;
  if (commandHandler_) commandHandler_(result, this, args[0], args[1], args[2], args[3], args[4]);
  return result;
}

Variant CDVDialog::ExternalCallC(const std::array<Variant, 5>& args) { return RunCommand(args); }

void CDVDialog::ExternalAsyncCallC(const std::array<Variant, 6>& args) {
  // args[0] goes to the job on its own; args[1] through args[5] become the five command arguments
  // that RunCommand takes.
  std::array<Variant, 5> commandAndArgs = {args[1], args[2], args[3], args[4], args[5]};
  // shared_from_this keeps the host object alive while the job runs, even after DVDialogOwner
  // closed it.
  Model::SubmitThreadJob(new ExternalAsyncThread(shared_from_this(), args[0], commandAndArgs));
}

PageAnswer CDVDialog::PageCall(json call) {
  // Once closed, every page call fails at once without reaching the channel.
  if (closed_) return {RPC_E_DISCONNECTED, {}};
  return channel_->Call(std::move(call));
}

HRESULT CDVDialog::CallScript(std::wstring_view name, const Variant* args, uint32_t count,
                              Variant* result) {
  json list = json::array();
  // The caller's array holds the last argument first.
  for (uint32_t i = count; i > 0; --i) list.push_back(VariantToJson(args[i - 1]));
  PageAnswer answer = PageCall({{"op", 1}, {"name", Utf8(name)}, {"args", std::move(list)}});
  if (result) *result = std::move(answer.value);
  return answer.hr;
}

HRESULT CDVDialog::CallCallback(const Variant& callback, const Variant& result) {
  // Only dispatch values carry a page reference; anything else fails without a round trip to the
  // page.
  if (callback.type() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  return PageCall({{"op", 2}, {"ref", callback.dispVal()->Ref()}, {"value", VariantToJson(result)}}).hr;
}

HRESULT CDVDialog::SetScriptVariable(std::wstring_view name, const Variant& value) {
  return PageCall({{"op", 3}, {"name", Utf8(name)}, {"value", VariantToJson(value)}}).hr;
}

HRESULT CDVDialog::GetScriptVariable(std::wstring_view name, Variant* value) {
  PageAnswer answer = PageCall({{"op", 4}, {"name", Utf8(name)}});
  if (value) *value = std::move(answer.value);
  return answer.hr;
}

HRESULT CDVDialog::ExecScript(std::wstring_view code) {
  return PageCall({{"op", 5}, {"code", Utf8(code)}}).hr;
}

HRESULT CDVDialog::CreateScriptObject(std::wstring_view constructorName, Variant* object,
                                      const std::function<HRESULT(const Variant&)>& filler) {
  PageAnswer answer = PageCall({{"op", 6}, {"name", Utf8(constructorName)}});
  if (Failed(answer.hr)) return answer.hr;
  // The filler runs only on an object result, and its result becomes the return value.
  if (answer.value.type() != VT_DISPATCH) return E_NOINTERFACE;
  if (object) *object = answer.value;
  return filler ? filler(answer.value) : S_OK;
}

HRESULT CDVDialog::SetObjectProperty(const Variant& object, std::wstring_view name,
                                     const Variant& value) {
  if (object.type() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  return PageCall({{"op", "put"},
                   {"ref", object.dispVal()->Ref()},
                   {"name", Utf8(name)},
                   {"value", VariantToJson(value)}})
      .hr;
}

int32_t CDVDialog::ShowWindowDialog(const MessageBoxRequest& request) {
  Platform::MessageDialog dialog;
  dialog.title = Utf8(request.title);
  dialog.instruction = Utf8(request.instruction);
  dialog.content = Utf8(request.content);
  dialog.icon = DialogIconOf(request.icon);
  for (const auto& button : request.buttons) dialog.buttons.push_back({button.id, Utf8(button.text)});
  // Closing the dialog counts as IDOK when there are no buttons, otherwise as the last button:
  // buttons 10 and 20 close as 20.
  dialog.closeId = request.buttons.empty() ? IDOK : request.buttons.back().id;
  return Platform::ShowMessageDialog(window_.get(), dialog);
}

template <typename T>
T CDVDialog::WithWindow(std::function<T(CDVDialog& self)> op, T fallback) {
  // On the UI thread the op runs directly. From another thread it is posted and waited for, and a
  // host that closes first, or a missing window, yields fallback.
  if (std::this_thread::get_id() == uiThread_) return window_ ? op(*this) : fallback;
  std::weak_ptr<CDVDialog> weak = weak_from_this();
  auto answer = RunOnUiThread<T>(
      [weak, op = std::move(op), fallback] {
        auto self = weak.lock();
        return self && self->window_ ? op(*self) : fallback;
      },
      closed_);
  return answer.value_or(fallback);
}

void CDVDialog::BringToFront() {
  // Only the built-in window viewer has a window; with the other viewers this does nothing.
  if (viewer_ != PageViewer::Window) return;
  WithWindow<bool>(
      [](CDVDialog& self) {
        self.window_->BringToFront();
        return true;
      },
      false);
}

bool CDVDialog::ClearBrowsingData(Platform::BrowsingData kind) {
  if (viewer_ != PageViewer::Window) return false;
  return WithWindow<bool>(
      [kind](CDVDialog& self) { return self.window_->ClearBrowsingData(kind); }, false);
}

int32_t CDVDialog::ShowMessageBox(const MessageBoxRequest& request) {
  if (viewer_ == PageViewer::Window)
    return WithWindow<int32_t>(
        [request](CDVDialog& self) { return self.ShowWindowDialog(request); }, 0);
  json buttons = json::array();
  for (const auto& button : request.buttons) buttons.push_back({{"id", button.id}, {"text", Utf8(button.text)}});
  PageAnswer answer = PageCall({{"op", "dialog"},
                                {"title", Utf8(request.title)},
                                {"instruction", Utf8(request.instruction)},
                                {"content", Utf8(request.content)},
                                {"kind", MessageKind(request.icon)},
                                {"buttons", std::move(buttons)}});
  // A failed call or a non-integer answer gives 0, as the window path does without a window.
  if (Failed(answer.hr) || answer.value.type() != VT_I4) return 0;
  return answer.value.intVal();
}

namespace {

// What CreateDVDialog hands out: deleting it closes the host, while jobs
// that still run keep the host object itself alive.
class DVDialogOwner : public IDVDialog {
 public:
  explicit DVDialogOwner(std::shared_ptr<CDVDialog> host) : host_(std::move(host)) {}
  // Deleting the owner closes the host even when a job still holds it, so later page calls fail
  // with RPC_E_DISCONNECTED.
  ~DVDialogOwner() override { host_->Close(); }
  Platform::Window* GetHwnd() override { return host_->GetHwnd(); }
  HRESULT SetSize(int32_t w, int32_t h) override { return host_->SetSize(w, h); }
  HRESULT CallScript(std::wstring_view name, const Variant* args, uint32_t count,
                     Variant* result) override {
    return host_->CallScript(name, args, count, result);
  }
  HRESULT SetScriptVariable(std::wstring_view name, const Variant& value) override {
    return host_->SetScriptVariable(name, value);
  }
  HRESULT GetScriptVariable(std::wstring_view name, Variant* value) override {
    return host_->GetScriptVariable(name, value);
  }
  HRESULT ExecScript(std::wstring_view code) override { return host_->ExecScript(code); }
  HRESULT CreateScriptObject(std::wstring_view name, Variant* object,
                             const std::function<HRESULT(const Variant&)>& filler) override {
    return host_->CreateScriptObject(name, object, filler);
  }
  HRESULT SetObjectProperty(const Variant& object, std::wstring_view name,
                            const Variant& value) override {
    return host_->SetObjectProperty(object, name, value);
  }
  int32_t ShowMessageBox(const MessageBoxRequest& request) override {
    return host_->ShowMessageBox(request);
  }
  std::string PageUrl() const override { return host_->PageUrl(); }
  void BringToFront() override { host_->BringToFront(); }
  bool ClearBrowsingData(Platform::BrowsingData kind) override {
    return host_->ClearBrowsingData(kind);
  }

 private:
  std::shared_ptr<CDVDialog> host_;
};

}  // namespace

IDVDialog* CreateDVDialog(const DVDialogCreateInfo* info) {
  // The size field must equal sizeof(DVDialogCreateInfo) as compiled here, otherwise the result is
  // nullptr.
  if (!info || info->size != sizeof(DVDialogCreateInfo)) return nullptr;
  auto host = CDVDialog::Create(*info, ViewerFromEnvironment());
  return host ? new DVDialogOwner(std::move(host)) : nullptr;
}

}  // namespace Vantrel::UI
