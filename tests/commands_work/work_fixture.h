// What the work-command tests share: a page host that records the page calls
// and answers the message boxes, kinds of the tests' own that answer from a
// table and log their repairs, and services over a model of the test's own.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bankassist/commands/work_services.h"
#include "bankassist/engine/checkfix/checkfix_factory.h"
#include "bankassist/pagehost/dvdialog.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Testing {

// A page call as the script sees it: "name(arg, arg)" with texts quoted,
// numbers as they are, booleans as true/false.
std::string DescribeCall(std::wstring_view name, const UI::Variant* lastFirst, uint32_t count);

class RecordingHost : public UI::IDVDialog {
 public:
  Platform::Window* GetHwnd() override { return nullptr; }
  HRESULT SetSize(int32_t, int32_t) override { return S_OK; }
  HRESULT CallScript(std::wstring_view name, const UI::Variant* args, uint32_t count,
                     UI::Variant*) override {
    std::lock_guard lock(mutex);
    calls.push_back(DescribeCall(name, args, count));
    return callResult;
  }
  HRESULT SetScriptVariable(std::wstring_view, const UI::Variant&) override { return E_NOTIMPL; }
  HRESULT GetScriptVariable(std::wstring_view, UI::Variant*) override { return E_NOTIMPL; }
  HRESULT ExecScript(std::wstring_view) override { return E_NOTIMPL; }
  HRESULT CreateScriptObject(std::wstring_view, UI::Variant*,
                             const std::function<HRESULT(const UI::Variant&)>&) override {
    return E_NOTIMPL;
  }
  HRESULT SetObjectProperty(const UI::Variant&, std::wstring_view, const UI::Variant&) override {
    return E_NOTIMPL;
  }
  int32_t ShowMessageBox(const UI::MessageBoxRequest& request) override {
    std::lock_guard lock(mutex);
    messages.push_back(request);
    return messageAnswer;
  }
  std::string PageUrl() const override { return {}; }
  void BringToFront() override { ++fronts; }

  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }

  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<UI::MessageBoxRequest> messages;
  HRESULT callResult = S_OK;  // what every page call answers
  int32_t messageAnswer = UI::IDOK;
  int fronts = 0;  // times the window was brought to the front
};

// Kinds answering Check and Fix per entry text from tables shared by the
// test (2 when absent), logging "<type> <Check|Fix> <text>".
struct KindScript {
  std::map<std::string, int32_t> checks, fixes;
};
class ScriptedKinds {
 public:
  ScriptedKinds();
  ~ScriptedKinds();
  Assistant::CheckFixFactory& factory() { return *factory_; }
  KindScript& operator[](const std::string& type) { return scripts_[type]; }
  std::vector<std::string> log;

  // Types with a kind: "host", "dns", "trust", "compatibility", "cfca",
  // "url", "probe" (detect entries), "clsid", "install".
  static ScriptedKinds* current;
  std::map<std::string, KindScript> scripts_;

 private:
  std::unique_ptr<Assistant::CheckFixFactory> factory_;
};

// A model read from `xml`, kinds, and facts the test sets. Tests that touch
// the registry store or files hold a TempSysroot of their own beside it.
struct WorkBench {
  explicit WorkBench(const std::string& xml);
  Assistant::ConfigModel model;
  ScriptedKinds kinds;
  std::atomic<int32_t> currentItem{-1};
  int endRuns = 0, restarts = 0;
  HRESULT loadResult = S_OK;
  WorkServices services;
  RecordingHost host;
};

}  // namespace Vantrel::Testing
