/*
 * Sends the program's findings to the page by calling named page functions. CallPage takes
 * arguments in script order and reverses them into the last-first order the bridge expects before
 * calling the host's CallScript. SendItemInfo and SendZoneLevel each make a single call.
 * SendGroupDetails maps a group type to its page function and makes one call per entry, first
 * re-checking a compatibility group so that a satisfied check can replace every entry's own
 * status.
 */
#include "bankassist/commands/detail_lists.h"

#include <vector>

#include "bankassist/engine/checkfix/checkfix_engine.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

using UI::Variant;

// The page function with its arguments in script order; the bridge wants
// the last argument first.
HRESULT CallPage(UI::IDVDialog* host, std::wstring_view name, std::vector<Variant> scriptOrder) {
  // A null host fails with E_POINTER before anything is copied; SendGroupDetails ignores the
  // return, so without a host it simply sends no rows.
  if (!host) return E_POINTER;
  // Example: script order {index, key, value} is passed to CallScript as {value, key, index}.
  std::vector<Variant> reversed(scriptOrder.rbegin(), scriptOrder.rend());
  return host->CallScript(name, reversed.data(), static_cast<uint32_t>(reversed.size()), nullptr);
}

Variant IntArg(int32_t value) { return Variant::Int(value, UI::VT_INT); }

// The comparison is exact, so letter case matters; any other type returns null, and
// SendGroupDetails then sends nothing.
const wchar_t* DetailFunctionOf(std::string_view type) {
  if (type == "dns") return L"setdnsinfo";
  if (type == "host") return L"sethostinfo";
  if (type == "trust") return L"settrustinfo";
  if (type == "compatibility") return L"setcompainfo";
  return nullptr;
}

}  // namespace

HRESULT SendItemInfo(UI::IDVDialog* host, uint32_t index, std::string_view key,
                     const std::wstring& value) {
  return CallPage(host, L"setItemInfo",
                  {Variant::UInt(index), Variant::Text(Text::FromUtf8(key)), Variant::Text(value)});
}

HRESULT SendZoneLevel(UI::IDVDialog* host, int32_t zoneIndex, uint32_t levelIndex, bool ok) {
  return CallPage(host, L"setlvl",
                  {IntArg(zoneIndex), Variant::UInt(levelIndex), Variant::UInt(ok ? 1 : 0)});
}

void SendGroupDetails(UI::IDVDialog* host, Assistant::ConfigGroup& group,
                      Assistant::CheckFixFactory& kinds) {
  const wchar_t* function = DetailFunctionOf(group.type);
  if (!function) return;
  bool allInOrder = false;
  // Only a compatibility group whose kind is registered is re-checked. When that full check is
  // satisfied, allInOrder overrides each entry's stored status.
  if (group.type == "compatibility" && kinds.Find(group.type)) {
    allInOrder = Assistant::CheckFixEngine(kinds).CheckGroup(group, true) ==
                 Assistant::CheckFixCode::Satisfied;
  }
  for (size_t i = 0; i < group.entries.size(); ++i) {
    const auto& entry = group.entries[i];
    std::vector<Variant> args = {
        IntArg(static_cast<int32_t>(i)),
        IntArg(allInOrder ? Assistant::CheckFixCode::Satisfied : entry.status),
        Variant::Text(Text::FromUtf8(entry.text))};
    // Only dns rows carry a fourth argument, the entry's ip attribute, so that page function takes
    // four arguments and the others take three.
    if (group.type == "dns") args.push_back(Variant::Text(Text::FromUtf8(GetAttribute(entry, "ip"))));
    CallPage(host, function, std::move(args));  // a failing page call does not stop the list
  }
}

}  // namespace Vantrel
