/*
 * Builds the bench that the work-command tests share. Each ScriptedKind, one per name in kRows,
 * keeps only its type and answers Check and Fix from the tables held by the ScriptedKinds
 * constructed last, so Check and Fix must run only while that object is alive. DescribeCall turns
 * page calls into text for RecordingHost. WorkBench wires the services to its own model, kinds and
 * counters through callbacks that capture the bench.
 */
#include "tests/commands_work/work_fixture.h"

#include <gtest/gtest.h>

namespace Vantrel::Testing {
namespace {

using Assistant::ConfigEntry;

class ScriptedKind : public Assistant::ICheckFix {
 public:
  explicit ScriptedKind(std::string type) : type_(std::move(type)) {}
  int32_t Check(const ConfigEntry& entry) override { return Answer("Check", entry); }
  int32_t Fix(const ConfigEntry& entry) override { return Answer("Fix", entry); }

 private:
  int32_t Answer(const char* operation, const ConfigEntry& entry) {
    ScriptedKinds* kinds = ScriptedKinds::current;
    kinds->log.push_back(type_ + " " + operation + " " + entry.text);
    // operator[] on scripts_ creates an empty script for a type the test never set, so every entry
    // of that type answers Satisfied.
    const auto& table = std::string(operation) == "Check" ? kinds->scripts_[type_].checks
                                                           : kinds->scripts_[type_].fixes;
    auto found = table.find(entry.text);
    return found == table.end() ? Assistant::CheckFixCode::Satisfied : found->second;
  }
  std::string type_;
};

// The names are constexpr arrays at namespace scope, so their addresses can be template arguments,
// and each row gets its own factory function.
template <const char* Type>
std::unique_ptr<Assistant::ICheckFix> Make() {
  return std::make_unique<ScriptedKind>(Type);
}

constexpr char kHost[] = "host", kDns[] = "dns", kTrust[] = "trust", kCompat[] = "compatibility",
               kCfca[] = "cfca", kUrl[] = "url", kProbe[] = "probe", kClsid[] = "clsid",
               kInstall[] = "install";
const Assistant::CheckFixKindRow kRows[] = {
    {kHost, Make<kHost>},   {kDns, Make<kDns>},     {kTrust, Make<kTrust>},
    {kCompat, Make<kCompat>}, {kCfca, Make<kCfca>}, {kUrl, Make<kUrl>},
    {kProbe, Make<kProbe>}, {kClsid, Make<kClsid>}, {kInstall, Make<kInstall>},
};

std::string DescribeValue(const UI::Variant& value) {
  switch (value.type()) {
    case UI::VT_BSTR: return "\"" + Text::ToUtf8(value.bstrVal()) + "\"";
    case UI::VT_BOOL: return value.boolVal() ? "true" : "false";
    // The "u" suffix sets an unsigned item index such as 0u apart from a signed number.
    case UI::VT_UI4: return std::to_string(value.uintVal()) + "u";
    case UI::VT_I4:
    case UI::VT_INT: return std::to_string(value.intVal());
    case UI::VT_EMPTY: return "empty";
    default: return "vt" + std::to_string(value.type());
  }
}

}  // namespace

ScriptedKinds* ScriptedKinds::current = nullptr;

ScriptedKinds::ScriptedKinds() : factory_(std::make_unique<Assistant::CheckFixFactory>(kRows)) {
  current = this;
}
ScriptedKinds::~ScriptedKinds() { current = nullptr; }

std::string DescribeCall(std::wstring_view name, const UI::Variant* lastFirst, uint32_t count) {
  std::string text = Text::ToUtf8(name) + "(";
  // Arguments arrive last first, so i walks from count down to 1 to print them in script order:
  // name setItemInfo with {"ocx", "type", 0u} prints setItemInfo(0u, "type", "ocx"), and a count
  // of zero prints "setItemInfo()".
  for (uint32_t i = count; i > 0; --i) {
    text += DescribeValue(lastFirst[i - 1]);
    if (i > 1) text += ", ";
  }
  return text + ")";
}

WorkBench::WorkBench(const std::string& xml) {
  // This is an EXPECT rather than an ASSERT, so a document that fails to read still leaves a bench
  // the test can go on using.
  EXPECT_TRUE(model.Read(xml)) << xml;
  services.model = &model;
  services.kinds = &kinds.factory();
  services.loadConfiguration = [this] { return loadResult; };
  services.endRun = [this] { ++endRuns; };
  services.restartProgram = [this] { ++restarts; };
  services.currentDownloadItem = &currentItem;
}

}  // namespace Vantrel::Testing
