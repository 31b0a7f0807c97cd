/*
 * Carries out a check, repair or install for the page. RunCheckFix sends an integer argument to
 * RunItem, and a text argument to RunGroup when the model has a group of that name, otherwise to
 * RunBuiltInCheck. RunGroup builds a CheckFixEngine over the registered kinds, chooses its
 * behaviour by group type, and sends per-entry rows to the page for the listed types. RunItem
 * re-enables disabled controls, installs when asked, then re-checks and reports a page status
 * code, starting the item's program when the check is satisfied. InstallingItemSlot is
 * process-wide state whose address serves as the install's context.
 */
#include "bankassist/commands/run_checkfix.h"

#include <vector>

#include "bankassist/commands/detail_lists.h"
#include "bankassist/commands/item_paths.h"
#include "bankassist/engine/checkfix/checkfix_engine.h"
#include "bankassist/system/cert_stores.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

using Assistant::CheckFixCode::Satisfied;
using UI::Variant;

// The two CA certificates of the "cfca" check: subject name, the system store
// it belongs in, and the carried copy.
struct CarriedCa {
  const wchar_t* subject;
  const wchar_t* store;
  const wchar_t* resource;
};
constexpr CarriedCa kCarriedCas[] = {
    {L"CFCA GT CA", L"ROOT", L"CFCA_GT_CA"},
    {L"CFCA OCA2", L"CA", L"CFCA_OCA2"},
};

bool IsInStore(const CarriedCa& ca) {
  auto store = Cert::OpenSystemStore(ca.store);
  return store && System::FindCertificate(ca.subject, System::kMatchSubjectString, std::move(store)) == S_OK;
}

bool EnsureInStore(const WorkServices& services, const CarriedCa& ca) {
  // A certificate already in its store is not added again. Otherwise the carried DER bytes are
  // fetched by resource name, and they are empty when no provider is set.
  if (IsInStore(ca)) return true;
  std::vector<uint8_t> der = services.carriedCertificate ? services.carriedCertificate(ca.resource)
                                                         : std::vector<uint8_t>();
  auto store = Cert::OpenSystemStore(ca.store);
  return store && System::AddEncodedCertificate(der, std::move(store)) == S_OK;
}

bool RunCfca(const WorkServices& services, Assistant::CheckFixEngine& engine,
             Assistant::ConfigGroup& group, bool checkOnly) {
  // A check never writes to the stores. Both lookups run even when the group check fails, and all
  // three must hold for true.
  if (checkOnly) {
    const bool root = IsInStore(kCarriedCas[0]);
    const bool intermediate = IsInStore(kCarriedCas[1]);
    return engine.CheckGroup(group, true) == Satisfied && root && intermediate;
  }
  const bool root = EnsureInStore(services, kCarriedCas[0]);
  const bool intermediate = EnsureInStore(services, kCarriedCas[1]);
  // The group repair counts unless the engine finds no kind for it; both certificate results must
  // still be true.
  return engine.FixGroup(group) != Assistant::CheckFixCode::NoKind && root && intermediate;
}

bool RunGroup(const WorkServices& services, UI::IDVDialog* host, Assistant::ConfigGroup& group,
              bool checkOnly) {
  Assistant::CheckFixEngine engine(*services.kinds);
  if (group.type == "cfca") return RunCfca(services, engine, group, checkOnly);
  if (group.type == "trust" || group.type == "compatibility") {
    // Repaired at once, even by a check: the page shows these lists as fixed.
    bool ok = engine.CheckGroup(group, true) == Satisfied || engine.FixGroup(group) == Satisfied;
    SendGroupDetails(host, group, *services.kinds);
    return ok;
  }
  // Other groups in repair mode send no rows to the page.
  if (!checkOnly) return engine.FixGroup(group) == Satisfied;
  bool ok = engine.CheckGroup(group, false) == Satisfied;
  SendGroupDetails(host, group, *services.kinds);
  return ok;
}

// A control the user disabled in the browser's add-on settings is enabled
// again before the item is checked, in both modes.
void ReenableDisabledControls(Assistant::CheckFixFactory& kinds, const Assistant::ConfigItem& item) {
  std::vector<Assistant::ConfigEntry> controls;
  for (const auto& detect : item.detects) {
    // Each clsid-typed detect becomes a separate entry with status 0, so CheckEntries can write
    // statuses without touching the item's own detects.
    if (GetAttribute(detect, "dtype") == "clsid") controls.push_back({0, detect.text, {}});
  }
  Assistant::ICheckFix* kind = kinds.Find("clsid");
  if (!kind || controls.empty()) return;
  Assistant::CheckEntries(*kind, controls, false);
  for (const auto& control : controls) {
    // A single disabled control is enough to run the fix over the whole list; a list with no
    // disabled control is left alone.
    if (control.status == Assistant::CheckFixCode::AddOnDisabled) {
      Assistant::FixEntries(*kind, controls);
      return;
    }
  }
}

void RunItem(const WorkServices& services, Variant& result, int32_t index, bool checkOnly) {
  if (index < 0) return;
  Assistant::ConfigItem* item = services.model->GetItem(static_cast<size_t>(index));
  if (!item) return;
  ReenableDisabledControls(*services.kinds, *item);
  Assistant::CheckFixEngine engine(*services.kinds);
  if (!checkOnly) {
    // The slot is set before InstallItem so that progress reports made during the install read
    // this index; it is not reset here afterwards.
    InstallingItemSlot() = index;
    engine.InstallItem(reinterpret_cast<uintptr_t>(&InstallingItemSlot()), *item);
  }
  // The item is checked in both modes, so after an install the result reflects the state the
  // install left.
  const int32_t code = engine.CheckItem(*item, false);
  result = Variant::Int(ItemStatusOfCheck(code));
  const std::string process = GetAttribute(*item, "process");
  if (code == Satisfied && !process.empty()) StartItemProcess(process);
}

}  // namespace

std::atomic<int32_t>& InstallingItemSlot() {
  static std::atomic<int32_t> slot{-1};
  return slot;
}

// Example: Outdated maps to 1. Any code not listed, including failures, becomes NotInstalled (2).
int32_t ItemStatusOfCheck(int32_t checkResult) {
  switch (checkResult) {
    case Satisfied: return ItemStatus::Current;
    case Assistant::CheckFixCode::Outdated: return ItemStatus::Outdated;
    case Assistant::CheckFixCode::AddOnDisabled: return ItemStatus::Disabled;
    default: return ItemStatus::NotInstalled;
  }
}

void RunCheckFix(const WorkServices& services, UI::IDVDialog* host, Variant& result,
                 const Variant& argument, bool checkOnly) {
  if (argument.IsI4()) {
    RunItem(services, result, argument.intVal(), checkOnly);
    return;
  }
  if (!argument.IsText()) return;
  const std::string name = Text::ToUtf8(argument.bstrVal());
  bool ok = false;
  if (Assistant::ConfigGroup* group = services.model->FindGroup(name)) {
    ok = RunGroup(services, host, *group, checkOnly);
  } else {
    ok = RunBuiltInCheck(services, host, name, checkOnly);
  }
  result = Variant::Bool(ok);
}

}  // namespace Vantrel
