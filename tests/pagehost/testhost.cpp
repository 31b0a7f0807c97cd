// A page host for the browser tests: the program's own application object,
// dispatcher and page host, showing a test page from a folder instead of the
// program's resources, with a few commands of the tests' own (names starting
// with "test_") in front of the dispatcher.
//
//   pagehost_testhost <page folder> [window title]
//
// The page is <folder>/page.html; "type/name" addresses are files of the
// folder's subfolders, compared without regard to case. Standard output gets
// the page address (headless), "LOG <text>" lines and "ENDED" at the end.
// The window's button notices, pop-up menu commands and the end of a job
// that calls the page until the page is gone are logged too.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "bankassist/app/app.h"
#include "bankassist/commands/dispatch.h"
#include "bankassist/commands/show_message.h"
#include "bankassist/pagehost/dvdialog.h"
#include "platform/mainloop.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using namespace Vantrel;
using UI::Variant;

namespace {

std::optional<fs::path> FindNoCase(const fs::path& folder, std::wstring_view name) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (Text::EqualsNoCase(entry.path().filename().wstring(), name)) return entry.path();
  return std::nullopt;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

UI::ResourceLookup FolderResources(fs::path root) {
  return [root](std::wstring_view type, std::wstring_view name) -> std::optional<std::string> {
    if (type == L"HTML" && name == L"129") return ReadFile(root / "page.html");
    auto folder = FindNoCase(root, type);
    auto file = folder ? FindNoCase(*folder, name) : std::nullopt;
    return file ? ReadFile(*file) : std::nullopt;
  };
}

void Log(const std::wstring& text) {
  std::printf("LOG %s\n", Text::ToUtf8(text).c_str());
  std::fflush(stdout);
}

std::wstring Hex(uint32_t value) {
  wchar_t text[16];
  std::swprintf(text, 16, L"0x%08X", value);
  return text;
}

// The page-call loop of "test_call_loop": the run's end waits (a while) for
// it, so a loop that never ends shows as a missing "loop ended" line.
struct CallLoop {
  std::mutex lock;
  std::condition_variable ended;
  bool running = false;
};
CallLoop callLoop;

Variant RunCallLoop(UI::IDVDialog* host) {
  {
    std::lock_guard lock(callLoop.lock);
    callLoop.running = true;
  }
  HRESULT hr = S_OK;
  int calls = 0;
  while (Succeeded(hr)) {
    Variant arg = Variant::Int(calls);
    hr = host->CallScript(L"tick", &arg, 1, nullptr);
    if (Succeeded(hr) && ++calls == 1) Log(L"loop started");
  }
  Log(L"loop ended " + Hex(static_cast<uint32_t>(hr)));
  {
    std::lock_guard lock(callLoop.lock);
    callLoop.running = false;
  }
  callLoop.ended.notify_all();
  return Variant::Int(calls);
}

// When the page's "test_empty" calls arrived, by the host's own clock: the
// gap between two calls of a tight loop is one whole round trip, measured
// finer than the page's clock can. UI thread only, as every callc.
std::vector<std::chrono::steady_clock::time_point> emptyCallTimes;

// "median p99 mean" of those gaps in milliseconds, and forgets them.
std::wstring EmptyCallGaps() {
  std::vector<double> gaps;
  for (size_t i = 1; i < emptyCallTimes.size(); ++i)
    gaps.push_back(std::chrono::duration<double, std::milli>(emptyCallTimes[i] - emptyCallTimes[i - 1]).count());
  emptyCallTimes.clear();
  if (gaps.empty()) return L"";
  double sum = 0;
  for (double gap : gaps) sum += gap;
  std::sort(gaps.begin(), gaps.end());
  auto at = [&](double p) { return gaps[std::min(gaps.size() - 1, static_cast<size_t>(gaps.size() * p))]; };
  return std::to_wstring(at(0.5)) + L" " + std::to_wstring(at(0.99)) + L" " + std::to_wstring(sum / gaps.size());
}

void WaitForCallLoop() {
  std::unique_lock lock(callLoop.lock);
  if (!callLoop.ended.wait_for(lock, std::chrono::seconds(30), [] { return !callLoop.running; }))
    Log(L"loop still running");
}

Variant& TestCommands(Variant& result, UI::IDVDialog* host, const Variant& command,
                      const Variant& arg1, const Variant& arg2, const Variant& arg3,
                      const Variant& arg4) {
  const std::wstring name = command.IsText() ? command.bstrVal() : L"";
  result.Clear();
  if (name == L"ui_notify") {
    Log(L"notify " + (arg1.IsText() ? arg1.bstrVal() : L"?"));
  } else if (name == L"test_bool") {
    result = Variant::Bool(arg1.IsI4() ? arg1.intVal() != 0 : true);
  } else if (name == L"test_empty") {
    emptyCallTimes.push_back(std::chrono::steady_clock::now());
  } else if (name == L"test_gaps") {
    result = Variant::Text(EmptyCallGaps());
  } else if (name == L"test_echo") {
    result = arg1;
  } else if (name == L"test_types") {
    // The VARIANT types the page's values arrived as.
    std::wstring types;
    for (const Variant* arg : {&arg1, &arg2, &arg3, &arg4}) types += std::to_wstring(arg->type()) + L",";
    result = Variant::Text(types);
  } else if (name == L"test_log") {
    Log(arg1.IsText() ? arg1.bstrVal() : L"?");
  } else if (name == L"test_calls") {
    // Page calls from whichever thread runs the command, in order.
    const int count = arg1.IsI4() ? arg1.intVal() : 0;
    for (int i = 0; i < count; ++i) {
      Variant args[2] = {arg2, Variant::Int(i)};  // last argument first: record(i, tag)
      host->CallScript(L"record", args, 2, nullptr);
    }
    result = Variant::Int(count);
  } else if (name == L"test_read") {
    // A global variable of the page, read from whichever thread runs the command.
    if (!arg1.IsText() || host->GetScriptVariable(arg1.bstrVal(), &result) != S_OK) result.Clear();
  } else if (name == L"test_ask") {
    UI::MessageBoxRequest request;
    request.title = L"岚川银行网银助手";
    request.instruction = L"发现更新";
    request.content = arg1.IsText() ? arg1.bstrVal() : L"";
    request.icon = UI::MessageIcon::Information;
    if (arg2.type() == UI::VT_BOOL && arg2.boolVal())
      request.buttons = {{6, L"立即更新"}, {7, L"稍后更新"}};
    result = Variant::Int(host->ShowMessageBox(request));
  } else if (name == L"test_clear") {
    // The window's browser-data and front operations from the command's thread.
    const bool tls = host->ClearBrowsingData(Platform::BrowsingData::TlsState);
    const bool cache = host->ClearBrowsingData(Platform::BrowsingData::CacheHistoryAndCookies);
    host->BringToFront();
    result = Variant::Text(std::wstring(L"tls=") + (tls ? L"1" : L"0") + L" cache=" +
                           (cache ? L"1" : L"0"));
  } else if (name == L"test_call_loop") {
    // Page calls until one fails (the page went away); on the job thread.
    result = RunCallLoop(host);
  } else if (name == L"test_sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(arg1.IsI4() ? arg1.intVal() : 0));
  } else {
    return DispatchCommand(result, host, command, arg1, arg2, arg3, arg4);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <page folder> [window title]\n", argv[0]);
    return 2;
  }
  Platform::InitMainThread();
  CDovraneApp app;  // the dispatcher's command table and page number
  const std::wstring title = argc > 2 ? Text::FromUtf8(argv[2]) : L"pagehost test";
  UI::DVDialogCreateInfo info;
  info.title = title.c_str();
  info.resourceModule = FolderResources(argv[1]);
  info.commandHandler = TestCommands;
  info.openInBrowser = [](const std::wstring& url) { Log(L"open " + url); };
  info.menuProvider = [](UI::IDVDialog*) {
    return UI::DVMenu{{101, L"检查"}, {0, L""}, {102, L"关于"}};
  };
  info.messageHandler = [](UI::IDVDialog*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Log(L"message " + Hex(message) + L" " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam));
    return intptr_t{0};
  };
  UI::IDVDialog* host = UI::CreateDVDialog(&info);
  if (!host) return 1;
  SetProcessPageHost(host);
  while (Platform::WaitAndDispatchOne()) {
  }
  WaitForCallLoop();
  SetProcessPageHost(nullptr);
  delete host;
  std::printf("ENDED\n");
  std::fflush(stdout);
  return 0;
}
